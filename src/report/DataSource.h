#pragma once

#include <QString>
#include <QVariant>

namespace report {

//! The rows a report reads, by name: the engine knows nothing else of where they come from. Order and
//! filter are settled before open(); after open() the cursor stands on the first row, or at the end
//! when there are none.
class DataSource
{
public:
    virtual ~DataSource() = default;

    virtual void open() = 0;
    virtual void close() {}
    //! Back to the first row; false when there are no rows.
    virtual bool first() = 0;
    //! On to the next row; false (and eof()) after the last one.
    virtual bool next() = 0;
    virtual bool eof() const = 0;
    virtual int count() const = 0;
    //! Whether the rows have a field of that name, the letter case not mattering.
    virtual bool hasField(const QString& field) const = 0;
    //! The current row's value of \a field (any letter case); invalid at the end.
    virtual QVariant value(const QString& field) const = 0;
};

} // namespace report
