// The list searches compile filter texts the user types: parsing either compiles or throws DbError, and a
// compiled filter evaluates any row.
#include <cstddef>
#include <cstdint>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "db/DbError.h"
#include "db/FilterExpression.h"

namespace {

// These are the column names the resolver accepts; their order gives the index that typeOf maps to
// a type.
const QStringList kFields = {QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("DATA"),
                             QStringLiteral("NUMERO"), QStringLiteral("IMPORTO")};

// Each row holds one value per kFields column: ordinary values, all nulls, empty and minimum
// values, then pattern characters with maximum values.
const QList<QList<QVariant>> kRows = {
    {QStringLiteral("Rossi Srl"), QDate(2024, 3, 1), 7, 122.5},
    {QVariant(), QVariant(), QVariant(), QVariant()},
    {QString(), QDate(1, 1, 1), -1, -0.0},
    {QStringLiteral("%_'\\"), QDate(9999, 12, 31), 2147483647, 1e300},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The lookup ignores case, and an unknown name gives -1.
    const auto resolve = [](const QString& name) { return int(kFields.indexOf(name.toUpper())); };
    const auto typeOf = [](int column) {
        static const QMetaType types[] = {QMetaType::fromType<QString>(), QMetaType::fromType<QDate>(),
                                          QMetaType::fromType<int>(), QMetaType::fromType<double>()};
        // An index outside 0..3, -1 included, gives an invalid QMetaType.
        return column >= 0 && column < 4 ? types[column] : QMetaType();
    };
    // Each input is parsed twice, once without types and once with the date format and the column
    // types.
    for (bool typed : {false, true}) {
        try {
            const db::FilterExpression f =
                typed ? db::FilterExpression::parse(text, resolve, QStringLiteral("dd/MM/yyyy"), typeOf)
                      : db::FilterExpression::parse(text, resolve);
            // Results are ignored; an input fails only by crashing or by throwing something other
            // than DbError.
            for (const auto& row : kRows)
                f.matches(row);
        } catch (const db::DbError&) {
        }
    }
    return 0;
}
