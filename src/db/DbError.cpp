#include "db/DbError.h"

namespace db {

DbError::DbError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

DbError::DbError(const QString& step, const QString& engineMessage)
    : DbError(step.isEmpty() ? engineMessage : step + QStringLiteral(":\n") + engineMessage)
{
}

} // namespace db
