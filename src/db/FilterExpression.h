#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "db/Cell.h"

namespace db {

//! A compiled local filter over fetched rows, in the condition language the list searches build
//! (comparisons, LIKE without regard to case, AND/OR/NOT, parentheses, IS [NOT] NULL).
//! A comparison or LIKE on a NULL value is unknown: it fails, and so does its negation (SQL's three-valued
//! logic).
class FilterExpression
{
public:
    //! Maps a field name (any letter case) to its column index in a row, or -1 when there is no such field.
    using FieldResolver = std::function<int(const QString& name)>;
    //! Gives the type a column's values have (QDate, QString, int...), or an invalid QMetaType when unknown.
    using FieldTypeResolver = std::function<QMetaType(int column)>;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;
    FilterExpression(const FilterExpression&) = delete;
    FilterExpression& operator=(const FilterExpression&) = delete;

    //! Compiles \a text; date literals compared with DATE values are read with \a dateFormat.
    //! Throws DbError naming the problem on a syntax error or an unknown field. Blank text gives an empty
    //! expression.
    static FilterExpression parse(const QString& text, const FieldResolver& resolve,
                                  const QString& dateFormat = QStringLiteral("dd/MM/yyyy"));

    //! As above, but knowing the column types lets a literal that cannot be compared with its column
    //! (a DATE against '31/02/2013', a number against 'abc') throw DbError here instead of matching nothing.
    static FilterExpression parse(const QString& text, const FieldResolver& resolve,
                                  const QString& dateFormat, const FieldTypeResolver& typeOf);

    //! A row the filter reads one cell at a time, so rows held in another form than a list of variants
    //! are tested without building one.
    class Cells
    {
    public:
        //! The cell of \a column; Null for a column the row does not have.
        virtual Cell cell(int column) const = 0;

    protected:
        ~Cells() = default;
    };

    //! True when \a row satisfies the condition; an empty expression accepts every row.
    bool matches(const Cells& row) const;
    //! As above for a row of variants; a column index beyond the row's end reads as NULL.
    bool matches(const QList<QVariant>& row) const;

    bool isEmpty() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace db
