#pragma once

#include <memory>

#include <QList>
#include <QVariant>

#include "db/Cell.h"

namespace db {

//! A fetched row held in one heap block instead of a list of variants: a tag and an eight-byte slot per
//! column (the number, the date's Julian day, or where a text's characters are), then the texts' UTF-16
//! characters. It holds NULL, int, qlonglong, double, bool, QDate and QString values exactly; a row with
//! a value of any other type is not packed.
class PackedRow
{
public:
    PackedRow() = default;

    //! Packs \a columns values of \a values (those past its end as NULL); an empty PackedRow when one of
    //! them has a type it cannot hold.
    static PackedRow pack(const QList<QVariant>& values, int columns);
    //! As above, the first columns (as many as \a fetched has) from \a fetched, a row just fetched by a
    //! query, and the others from the same places of \a calculated.
    static PackedRow pack(const QList<QVariant>& fetched, const QList<QVariant>& calculated, int columns);

    bool isEmpty() const { return !m_block; }
    int columnCount() const;
    //! The cell of \a column, its text a view into this row; Null beyond the last column.
    Cell cell(int column) const;
    //! The value of \a column as a variant; invalid beyond the last column.
    QVariant value(int column) const { return cell(column).toVariant(); }
    //! Every value, as the row was packed.
    QList<QVariant> values() const;
    //! The block's address, for prefetching.
    const void* address() const { return m_block.get(); }

private:
    //! Packs the values \a at gives for each column (nullptr for NULL); the first \a fetched of them come
    //! from a query.
    template <typename At> static PackedRow packFrom(const At& at, int columns, qsizetype fetched);

    std::unique_ptr<char[]> m_block;
};

} // namespace db
