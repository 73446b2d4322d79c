/*
 * Parses semicolon-separated text into records of string fields. A field may be wrapped in double
 * quotes, and a doubled quote inside it stands for one quote. Records end with CRLF. Malformed
 * input yields nullopt, and readFile requires a UTF-8 BOM.
 */
#include "support/CsvReader.h"

#include <QFile>

namespace CsvReader {

std::optional<QList<QStringList>> read(const QString& text)
{
    const QChar separator = QLatin1Char(';');
    const QChar quote = QLatin1Char('"');
    QList<QStringList> records;
    QStringList record;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QString field;
        if (text[i] == quote) {
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] != quote) {
                    field += text[i];
                    continue;
                }
                // A doubled quote adds one quote. A single quote ends the field.
                if (i + 1 < n && text[i + 1] == quote) {
                    field += quote;
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
        } else {
            for (; i < n && text[i] != separator && text[i] != QLatin1Char('\r') &&
                   text[i] != QLatin1Char('\n');
                 ++i) {
                // A quote inside an unquoted field is rejected.
                if (text[i] == quote)
                    return std::nullopt;
                field += text[i];
            }
        }
        record << field;
        if (i == n)
            break;
        if (text[i] == separator) {
            ++i;
            // A trailing separator adds an empty field: "a;" gives ["a", ""].
            if (i == n)
                record << QString();
            continue;
        }
        // A lone CR or LF, or any character after a closing quote, is rejected.
        if (text.mid(i, 2) != QStringLiteral("\r\n"))
            return std::nullopt;
        i += 2;
        records << record;
        record.clear();
    }
    // A last record without CRLF is kept. Empty text gives no records.
    if (!record.isEmpty())
        records << record;
    return records;
}

std::optional<QList<QStringList>> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    if (!bytes.startsWith(bom))
        return std::nullopt;
    return read(QString::fromUtf8(bytes.mid(bom.size())));
}

} // namespace CsvReader
