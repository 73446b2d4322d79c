#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Transaction;

//! One SQL statement with named parameters (:NAME) on a transaction.
//! Values: NULL is an invalid QVariant, DATE a QDate, TIMESTAMP a QDateTime, BLOB a QByteArray,
//! NUMERIC and floating types double, SMALLINT/INTEGER int, BIGINT qlonglong, texts QString.
class Query
{
public:
    Query(Transaction& transaction, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setParam(const QString& name, const QVariant& value);

    //! Runs the statement. For a select the cursor then stands before the first row.
    void exec();
    //! Moves to the next row of a select; false after the last.
    bool next();
    //! Rows changed by the last insert, update or delete.
    qint64 rowsAffected() const;

    int columnCount() const;
    //! Column names as the select names them (alias when given), upper case.
    QStringList columnNames() const;
    //! Table each column comes from; empty for an expression.
    QStringList columnTables() const;
    //! Underlying column names (differ from columnNames() where an alias is used; empty for expressions).
    QStringList columnFields() const;

    //! True for a BLOB column (left out where rows are named by their values).
    bool isBlobColumn(int column) const;

    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    //! The whole current row.
    const QList<QVariant>& row() const;

    //! Runs \a sql and returns the first column of its first row, or an invalid QVariant when no row.
    static QVariant scalar(Transaction& transaction, const QString& sql);
    //! Runs a statement without result.
    static qint64 execute(Transaction& transaction, const QString& sql);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace db
