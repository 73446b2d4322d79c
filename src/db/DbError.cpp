/*
 * Builds the data layer's exception, keeping the text both for display and for what().
 */
#include "db/DbError.h"

namespace db {

DbError::DbError(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_kind(kind)
{
}

// An empty step leaves the engine message alone; otherwise the step and a colon head it on its own
// line.
DbError::DbError(const QString& step, const QString& engineMessage, Kind kind)
    : DbError(step.isEmpty() ? engineMessage : step + QStringLiteral(":\n") + engineMessage, kind)
{
}

} // namespace db
