#pragma once

#include <stdexcept>

#include <QString>

namespace db {

//! The one way the data layer fails: the engine's own message, optionally preceded by the step that failed.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message);
    DbError(const QString& step, const QString& engineMessage);

    //! The text the error box shows.
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
