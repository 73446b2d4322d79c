#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Transaction;

//! A text of several statements separated by ";" (or by the terminator chosen with SET TERM), with
//! comments ignored. Runs them in order and stops at the first failure.
class Script
{
public:
    explicit Script(const QString& text = QString());

    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }

    //! The statements in order, without comments, terminators or SET TERM lines.
    QStringList statements() const;

    //! Runs the statements on \a transaction. Each CREATE or ALTER is committed at once and the
    //! transaction started again, because the engine knows a new table only once it is committed;
    //! other statements stay in the open transaction. Throws DbError at the first failure.
    void run(Transaction& transaction) const;

private:
    QString m_text;
};

} // namespace db
