#pragma once

#include <stdexcept>

#include <QString>

namespace db {

//! The one way the data layer fails: the engine's own message, optionally preceded by the step that failed.
class DbError : public std::runtime_error
{
public:
    //! What went wrong, where the program answers some failures differently from the rest.
    enum class Kind {
        Other,
        //! The row was changed or deleted by another connection since it was read, or is being changed now.
        Conflict,
        //! A unique index refused a value another row holds.
        Duplicate,
    };

    explicit DbError(const QString& message, Kind kind = Kind::Other);
    DbError(const QString& step, const QString& engineMessage, Kind kind = Kind::Other);

    //! The text the error box shows.
    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind = Kind::Other;
};

} // namespace db
