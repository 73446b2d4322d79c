/*
 * Runs one SQL statement on a Firebird attachment through its object API. It turns named
 * parameters into positional ones, binds QVariant values into the input message and decodes each
 * fetched row into a list of variants. Query::Impl holds the prepared statement, the output
 * metadata, the cursor and a column description taken once, at prepare. exec prepares on its first
 * call and binds the parameters. It then either opens a cursor, for a SELECT, or executes the
 * statement and decodes the one row it returns; next reads the rows from there. setParam must name
 * a parameter found in the SQL and come before exec, and value and row read the row decoded last.
 */
#include "db/Query.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QDateTime>
#include <QHash>

#include "db/Connection.h"
#include "db/FbApi.h"
#include "db/StoredText.h"
#include "db/Transaction.h"
#include "db/Values.h"
#include "platform/Cp1252.h"

using namespace Firebird;

namespace db {

namespace {

// UNICODE_FSS and UTF8 texts are read as UTF-8; every other character set is read as Windows-1252.
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;

// Replaces each :NAME outside literals and comments with ? and records the names in order.
QString positionalSql(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Quoted literals and quoted identifiers are copied whole. For 'it''s' the first pass
        // copies 'it' and the second ''s', because the doubled quote ends one span and starts the
        // next. A quote with no closing one copies the rest.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // A line comment is copied up to, but not including, its newline, which the plain path
        // then copies.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // A name must start with a letter or underscore, so ":1" and the second colon of "::" stay
        // as they are. A name used twice is recorded twice: "A = :id AND B = :Id" gives names ID,
        // ID and "A = ? AND B = ?", and both markers are bound from the one value.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n &&
                   (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            // Names are upper-cased, which is why setParam and the lookups in bindInputs
            // upper-case too.
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// A coarse grouping that bindInputs uses to tell whether a parameter's value has the kind of type
// the engine described.
enum class Family { Number, Text, Date, Time, Timestamp, Blob, Boolean, Other };

// Callers pass the type with its low bit cleared, the bit that marks a nullable column.
Family familyOf(unsigned type)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Family::Number;
    case SQL_TEXT:
    case SQL_VARYING:
        return Family::Text;
    case SQL_TYPE_DATE:
        return Family::Date;
    case SQL_TYPE_TIME:
        return Family::Time;
    case SQL_TIMESTAMP:
        return Family::Timestamp;
    case SQL_BLOB:
        return Family::Blob;
    case SQL_BOOLEAN:
        return Family::Boolean;
    default:
        return Family::Other;
    }
}

Family familyOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return Family::Text;
    case QMetaType::QByteArray:
        return Family::Blob;
    case QMetaType::QDate:
        return Family::Date;
    case QMetaType::QTime:
        return Family::Time;
    case QMetaType::QDateTime:
        return Family::Timestamp;
    case QMetaType::Bool:
        return Family::Boolean;
    default:
        // Every other variant type, such as int, qlonglong or double, counts as a number.
        return Family::Number;
    }
}

qint64 pow10(int exponent)
{
    // Gives the divisor or multiplier for a scaled number: scale -2 gives 100.
    qint64 r = 1;
    for (int i = 0; i < exponent; ++i)
        r *= 10;
    return r;
}

ISC_DATE encodeDate(const QDate& d)
{
    return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME encodeTime(const QTime& t)
{
    // Firebird counts time fractions in ten-thousandths of a second, hence milliseconds times 10;
    // decodeTime divides by 10 and drops the last digit.
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                  unsigned(t.msec() * 10));
}

QDate decodeDate(ISC_DATE value)
{
    unsigned y = 0, m = 0, d = 0;
    fb::util()->decodeDate(value, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime decodeTime(ISC_TIME value)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::util()->decodeTime(value, &h, &m, &s, &frac);
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

QString decodeText(const char* data, qsizetype size, unsigned charset)
{
    if (charset == kCharsetUtf8 || charset == kCharsetUnicodeFss)
        return QString::fromUtf8(data, size);
    return platform::Cp1252::toUnicode(data, size);
}

// Whether \a value is already the text of \a size plain ASCII bytes at \a data, which read the same in
// every character set. A column's value stays in the row buffer until the next row replaces it, so a text
// equal to the row before keeps that string: every row a dataset copies then shares one string for a city,
// a bank or a payment method, and the fetch allocates nothing for it.
bool holdsAscii(const QVariant& value, const char* data, qsizetype size)
{
    // Only a previous string value can be kept.
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString& text = *static_cast<const QString*>(value.constData());
    if (text.size() != size)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // A byte of 0x80 or above may decode differently from one character set to another, so
        // such a text is always decoded.
        if (byte >= 0x80 || text[i].unicode() != byte)
            return false;
    }
    return true;
}

// A FLOAT column holds a single-precision number: read it back as the shortest decimal that gives
// the same float, so 6.75 or 9.19 come back as the number the user typed.
double floatToDouble(float f)
{
    // 9.19 as a float is 9.1899995803833; six digits give "9.19", which converts back to the same
    // float, so 9.19 is returned. A NaN never compares equal and falls through to the plain
    // widening.
    for (int digits = 6; digits <= 9; ++digits) {
        const double shortest = QString::number(double(f), 'g', digits).toDouble();
        if (float(shortest) == f)
            return shortest;
    }
    return double(f);
}

} // namespace

// Owns the Firebird interfaces of one statement and every piece of state shared between exec, next
// and the readers.
struct Query::Impl
{
    Transaction& transaction;
    QString sql;
    QString positional;
    QStringList paramNames;
    QHash<QString, QVariant> params;

    IStatement* statement = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* cursor = nullptr;
    // The output message, sized at prepare and reused for each fetch; decodeRow reads it in place.
    std::vector<unsigned char> outBuffer;
    unsigned statementType = 0;

    struct Column
    {
        // The column's type with its nullable bit cleared, its data and null-flag offsets within
        // outBuffer, its byte length, its character set and its decimal scale.
        unsigned type, offset, nullOffset, length, charset;
        int scale;
    };
    std::vector<Column> columns;
    QStringList names, tables, fields;
    QHash<QString, int> indexByName;
    // Reused from row to row, so holdsAscii can compare a text with the previous row's value.
    QList<QVariant> row;
    qint64 affected = 0;
    // Set when execute itself returned a row, so that next hands it out once.
    bool haveRow = false;

    Impl(Transaction& tr, const QString& text) : transaction(tr), sql(text)
    {
        positional = positionalSql(sql, paramNames);
    }

    ~Impl() { release(); }

    void closeCursor()
    {
        if (!cursor)
            return;
        // On success close frees the cursor; on failure release drops the reference instead, and
        // the error is swallowed so cleanup goes on.
        try {
            fb::run(QString(), [&](ThrowStatusWrapper* st) { cursor->close(st); });
        } catch (const DbError&) {
            cursor->release();
        }
        cursor = nullptr;
    }

    void release()
    {
        // The cursor goes first, then the metadata, then the statement the other two came from.
        closeCursor();
        if (outMeta) {
            outMeta->release();
            outMeta = nullptr;
        }
        if (statement) {
            try {
                fb::run(QString(), [&](ThrowStatusWrapper* st) { statement->free(st); });
            } catch (const DbError&) {
                statement->release();
            }
            statement = nullptr;
        }
    }

    IAttachment* attachment() const { return transaction.connection().attachment(); }

    void prepare()
    {
        // A Query is prepared only once; a later exec reuses the statement.
        if (statement)
            return;
        if (!transaction.isActive())
            throw DbError(QStringLiteral("La transazione non è attiva."));
        const QByteArray text = storedText(positional, QString());
        statement = fb::run(QString(), [&](ThrowStatusWrapper* st) {
            // The positional text is what the engine prepares, in SQL dialect 3.
            return attachment()->prepare(st, transaction.handle(), text.size(), text.constData(), 3,
                                         IStatement::PREPARE_PREFETCH_METADATA);
        });
        fb::run(QString(), [&](ThrowStatusWrapper* st) {
            statementType = statement->getType(st);
            outMeta = statement->getOutputMetadata(st);
            const unsigned count = outMeta->getCount(st);
            names.clear();
            columns.clear();
            tables.clear();
            fields.clear();
            indexByName.clear();
            for (unsigned i = 0; i < count; ++i) {
                const QString alias = QString::fromUtf8(outMeta->getAlias(st, i)).toUpper();
                const QString field = QString::fromUtf8(outMeta->getField(st, i)).toUpper();
                const QString relation = QString::fromUtf8(outMeta->getRelation(st, i)).toUpper();
                // The alias wins over the field name, so "SELECT NAME AS N" gives the column name
                // N.
                const QString name = alias.isEmpty() ? field : alias;
                names << name;
                tables << relation;
                // Only a column taken from a table gets a field; a computed expression gets an
                // empty one.
                fields << (relation.isEmpty() ? QString() : field);
                // With duplicate names, lookups by name find the first column.
                if (!indexByName.contains(name))
                    indexByName.insert(name, int(i));
                // Clearing the low bit drops the nullable flag, so the switches below see one type
                // code each.
                columns.push_back(Column{outMeta->getType(st, i) & ~1u, outMeta->getOffset(st, i),
                                         outMeta->getNullOffset(st, i), outMeta->getLength(st, i),
                                         outMeta->getCharSet(st, i), outMeta->getScale(st, i)});
            }
            outBuffer.assign(outMeta->getMessageLength(st), 0);
        });
    }

    QByteArray blobBytes(ISC_QUAD id)
    {
        return fb::run(QString(), [&](ThrowStatusWrapper* st) {
            QByteArray bytes;
            IBlob* blob = attachment()->openBlob(st, transaction.handle(), &id, 0, nullptr);
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                // A 16 KiB buffer is filled repeatedly; RESULT_SEGMENT means a segment was longer
                // than the buffer and reading must go on. Any other code ends the loop.
                const int rc = blob->getSegment(st, sizeof(chunk), chunk, &got);
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    bytes.append(chunk, got);
                else
                    break;
            }
            blob->close(st);
            return bytes;
        });
    }

    ISC_QUAD writeBlob(const QByteArray& bytes)
    {
        return fb::run(QString(), [&](ThrowStatusWrapper* st) {
            ISC_QUAD id{};
            IBlob* blob = attachment()->createBlob(st, transaction.handle(), &id, 0, nullptr);
            // Written in pieces of 32000 bytes, each under the 64 KiB segment limit; an empty
            // array gives an empty blob.
            constexpr qsizetype kSegment = 32000;
            for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
                const qsizetype len = std::min(kSegment, bytes.size() - pos);
                blob->putSegment(st, unsigned(len), bytes.constData() + pos);
            }
            blob->close(st);
            return id;
        });
    }

    // Builds the input message: values whose kind differs from what the engine expects, and every
    // text, are sent in their own type so the engine converts them (and reports what does not fit).
    void bindInputs(ThrowStatusWrapper* st, IMessageMetadata*& meta, std::vector<unsigned char>& buffer)
    {
        IMessageMetadata* described = statement->getInputMetadata(st);
        const unsigned count = described->getCount(st);
        // With no parameters the described metadata is handed back as it is, and the caller owns
        // it.
        if (count == 0) {
            meta = described;
            return;
        }
        // Every marker in the prepared text must match a name positionalSql recorded, or binding
        // stops here.
        if (unsigned(paramNames.size()) != count) {
            described->release();
            throw DbError(QStringLiteral("Numero di parametri non valido nell'istruzione SQL."));
        }
        // Texts are converted first, so a character the database cannot hold is refused before any
        // metadata needs releasing.
        std::vector<QByteArray> texts(count);
        try {
            for (unsigned i = 0; i < count; ++i) {
                // A parameter never set reads as a default-constructed QVariant.
                const QVariant value = params.value(paramNames[int(i)]);
                if (!isNullValue(value) && familyOf(value) == Family::Text)
                    texts[i] = storedText(value.toString(), paramNames[int(i)]);
            }
        } catch (const DbError&) {
            described->release();
            throw;
        }
        IMetadataBuilder* builder = described->getBuilder(st);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant value = params.value(paramNames[int(i)]);
            if (isNullValue(value))
                continue;
            const unsigned type = described->getType(st, i) & ~1u;
            const Family want = familyOf(type);
            const Family have = familyOf(value);
            // A text aimed at anything but a blob is sent as a nullable VARCHAR of its exact byte
            // length, at least 1. For a non-text column the character set is cleared, and the
            // engine parses the string into the column's type and reports what does not fit.
            if (have == Family::Text && want != Family::Blob) {
                builder->setType(st, i, SQL_VARYING + 1);
                builder->setLength(st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
                if (want != Family::Text)
                    builder->setCharSet(st, i, 0);
            } else if (have != want && want != Family::Blob) {
                switch (have) {
                case Family::Date:
                    builder->setType(st, i, SQL_TYPE_DATE + 1);
                    break;
                case Family::Time:
                    builder->setType(st, i, SQL_TYPE_TIME + 1);
                    break;
                case Family::Timestamp:
                    builder->setType(st, i, SQL_TIMESTAMP + 1);
                    break;
                case Family::Boolean:
                    builder->setType(st, i, SQL_BOOLEAN + 1);
                    break;
                default:
                    // A double goes as DOUBLE and any other number as a BIGINT of scale 0: an int
                    // aimed at a DATE column is sent as BIGINT for the engine to convert or
                    // refuse.
                    if (value.metaType().id() == QMetaType::Double) {
                        builder->setType(st, i, SQL_DOUBLE + 1);
                    } else {
                        builder->setType(st, i, SQL_INT64 + 1);
                        builder->setScale(st, i, 0);
                    }
                    break;
                }
            }
        }
        // The rebuilt metadata replaces the described one, which is released together with the
        // builder.
        meta = builder->getMetadata(st);
        builder->release();
        described->release();

        buffer.assign(meta->getMessageLength(st), 0);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant value = params.value(paramNames[int(i)]);
            unsigned char* data = buffer.data() + meta->getOffset(st, i);
            auto* nullFlag = reinterpret_cast<short*>(buffer.data() + meta->getNullOffset(st, i));
            // A null flag of -1 marks NULL and 0 a value; the data bytes of a NULL stay zero.
            if (isNullValue(value)) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            const unsigned type = meta->getType(st, i) & ~1u;
            const int scale = meta->getScale(st, i);
            switch (type) {
            // Only texts reach VARYING, because any other value aimed at a text column was
            // switched to its own type above; the data is a two-byte length, then the bytes.
            case SQL_VARYING: {
                const QByteArray& bytes = texts[i];
                const auto len = static_cast<unsigned short>(bytes.size());
                std::memcpy(data, &len, sizeof(len));
                std::memcpy(data + sizeof(len), bytes.constData(), len);
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                qint64 v = 0;
                // A scaled column takes the value times 10 to the minus scale, rounded: 12.5 into
                // NUMERIC(15,2) is stored as 1250. At scale 0 a double is rounded, so 2.6 becomes
                // 3.
                if (scale < 0)
                    v = std::llround(value.toDouble() * double(pow10(-scale)));
                else
                    v = value.metaType().id() == QMetaType::Double ? std::llround(value.toDouble())
                                                                   : value.toLongLong();
                // The result is written at the column's own width.
                if (type == SQL_SHORT) {
                    const auto s = static_cast<short>(v);
                    std::memcpy(data, &s, sizeof(s));
                } else if (type == SQL_LONG) {
                    const auto l = static_cast<ISC_LONG>(v);
                    std::memcpy(data, &l, sizeof(l));
                } else {
                    std::memcpy(data, &v, sizeof(v));
                }
                break;
            }
            case SQL_FLOAT: {
                const float f = float(value.toDouble());
                std::memcpy(data, &f, sizeof(f));
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                const double d = value.toDouble();
                std::memcpy(data, &d, sizeof(d));
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE d = encodeDate(value.toDate());
                std::memcpy(data, &d, sizeof(d));
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = encodeTime(value.toTime());
                std::memcpy(data, &t, sizeof(t));
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = value.toDateTime();
                // A timestamp is its date and its time, each encoded as above.
                ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(data, &ts, sizeof(ts));
                break;
            }
            case SQL_BOOLEAN: {
                const unsigned char b = value.toBool() ? 1 : 0;
                std::memcpy(data, &b, sizeof(b));
                break;
            }
            case SQL_BLOB: {
                // The blob is written within the transaction before the statement runs, and its id
                // goes into the message.
                const QByteArray bytes = familyOf(value) == Family::Text ? texts[i] : value.toByteArray();
                const ISC_QUAD id = writeBlob(bytes);
                std::memcpy(data, &id, sizeof(id));
                break;
            }
            default:
                throw DbError(QStringLiteral("Tipo di parametro non gestito (%1).").arg(type));
            }
        }
    }

    void decodeRow(ThrowStatusWrapper*)
    {
        const unsigned count = unsigned(names.size());
        row.resize(count);
        const unsigned char* buf = outBuffer.data();
        for (unsigned i = 0; i < count; ++i) {
            const Column& col = columns[i];
            // A nonzero null flag gives an invalid QVariant for the column.
            if (*reinterpret_cast<const short*>(buf + col.nullOffset)) {
                row[int(i)] = QVariant();
                continue;
            }
            const unsigned char* data = buf + col.offset;
            const unsigned type = col.type;
            const int scale = col.scale;
            QVariant& out = row[int(i)];
            switch (type) {
            case SQL_VARYING: {
                unsigned short len = 0;
                std::memcpy(&len, data, sizeof(len));
                const char* text = reinterpret_cast<const char*>(data + sizeof(len));
                // The previous string is kept when the new bytes are the same ASCII text, so
                // nothing is allocated for a repeated value.
                if (!holdsAscii(out, text, len))
                    out = decodeText(text, len, col.charset);
                break;
            }
            case SQL_TEXT:
                // A CHAR value is decoded over the column's full byte length, so its padding stays
                // in the string.
                out = decodeText(reinterpret_cast<const char*>(data), col.length, col.charset);
                break;
            case SQL_SHORT: {
                short v = 0;
                std::memcpy(&v, data, sizeof(v));
                // A scaled integer becomes a double: 1250 at scale -2 is 12.5. Unscaled SHORT and
                // LONG give an int, and INT64 gives a qlonglong.
                out = scale < 0 ? QVariant(double(v) / double(pow10(-scale))) : QVariant(int(v));
                break;
            }
            case SQL_LONG: {
                ISC_LONG v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = scale < 0 ? QVariant(double(v) / double(pow10(-scale))) : QVariant(int(v));
                break;
            }
            case SQL_INT64: {
                qint64 v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = scale < 0 ? QVariant(double(v) / double(pow10(-scale))) : QVariant(qlonglong(v));
                break;
            }
            case SQL_FLOAT: {
                float v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = floatToDouble(v);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = v;
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = decodeDate(v);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME v = 0;
                std::memcpy(&v, data, sizeof(v));
                out = decodeTime(v);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v{};
                std::memcpy(&v, data, sizeof(v));
                out = QDateTime(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time));
                break;
            }
            case SQL_BOOLEAN:
                out = bool(*data);
                break;
            case SQL_BLOB: {
                ISC_QUAD id{};
                std::memcpy(&id, data, sizeof(id));
                // Each blob is read in full, with its own round trips, while the row is decoded.
                out = blobBytes(id);
                break;
            }
            default:
                throw DbError(QStringLiteral("Tipo di colonna non gestito (%1).").arg(type));
            }
        }
    }
};

Query::Query(Transaction& transaction, const QString& sql) : m_impl(std::make_unique<Impl>(transaction, sql))
{
}

Query::~Query() = default;

void Query::setParam(const QString& name, const QVariant& value)
{
    // The name is upper-cased and must be one positionalSql found. A value stays set across calls
    // to exec, so a rerun changes only what is set again.
    const QString key = name.toUpper();
    if (!m_impl->paramNames.contains(key))
        throw DbError(QStringLiteral("Parametro sconosciuto: %1").arg(name));
    m_impl->params.insert(key, value);
}

void Query::exec()
{
    Impl& d = *m_impl;
    // Any cursor still open from an earlier exec is closed and the row state reset before the
    // statement runs again.
    d.closeCursor();
    d.haveRow = false;
    d.affected = 0;
    d.prepare();
    fb::run(QString(), [&](ThrowStatusWrapper* st) {
        IMessageMetadata* inMeta = nullptr;
        std::vector<unsigned char> inBuffer;
        d.bindInputs(st, inMeta, inBuffer);
        fb::Released<IMessageMetadata> inOwner{inMeta};
        // With no parameters no input buffer is passed.
        void* inData = inBuffer.empty() ? nullptr : inBuffer.data();
        const bool select = d.statementType == isc_info_sql_stmt_select ||
                            d.statementType == isc_info_sql_stmt_select_for_upd;
        // A SELECT only opens the cursor here, and its rows come from next.
        if (select) {
            d.cursor = d.statement->openCursor(st, d.transaction.handle(), inMeta, inData, d.outMeta, 0);
            return;
        }
        // Other statements, such as a RETURNING clause or a procedure, get the output message only
        // when they have output columns, and their one row is decoded at once.
        const bool returnsRow = d.outMeta->getCount(st) > 0;
        d.statement->execute(st, d.transaction.handle(), inMeta, inData, returnsRow ? d.outMeta : nullptr,
                             returnsRow ? d.outBuffer.data() : nullptr);
        d.affected = qint64(d.statement->getAffectedRecords(st));
        if (returnsRow) {
            d.decodeRow(st);
            d.haveRow = true;
        }
    });
}

bool Query::next()
{
    Impl& d = *m_impl;
    // Without a cursor the row from execute, if there is one, is handed out once, and every later
    // call returns false.
    if (!d.cursor) {
        // A statement that returned its one row from execute (RETURNING, procedures) hands it out once.
        const bool had = d.haveRow;
        d.haveRow = false;
        return had;
    }
    return fb::run(QString(), [&](ThrowStatusWrapper* st) {
        // At the end of the rows the cursor is closed, so the next call takes the path without a
        // cursor and returns false.
        if (d.cursor->fetchNext(st, d.outBuffer.data()) != IStatus::RESULT_OK) {
            d.closeCursor();
            return false;
        }
        d.decodeRow(st);
        return true;
    });
}

qint64 Query::rowsAffected() const
{
    return m_impl->affected;
}

int Query::columnCount() const
{
    return int(m_impl->names.size());
}

QStringList Query::columnNames() const
{
    return m_impl->names;
}

QStringList Query::columnTables() const
{
    return m_impl->tables;
}

QStringList Query::columnFields() const
{
    return m_impl->fields;
}

bool Query::isBlobColumn(int column) const
{
    return column >= 0 && column < int(m_impl->columns.size()) &&
           m_impl->columns[size_t(column)].type == SQL_BLOB;
}

QVariant Query::value(int column) const
{
    // A column out of range gives an invalid QVariant.
    return m_impl->row.value(column);
}

QVariant Query::value(const QString& column) const
{
    // The lookup ignores case and finds the first column that has the name.
    const auto it = m_impl->indexByName.constFind(column.toUpper());
    if (it == m_impl->indexByName.cend())
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(column));
    return m_impl->row.value(it.value());
}

const QList<QVariant>& Query::row() const
{
    return m_impl->row;
}

QVariant Query::scalar(Transaction& transaction, const QString& sql)
{
    Query q(transaction, sql);
    q.exec();
    // The first column of the first row, or an invalid QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

qint64 Query::execute(Transaction& transaction, const QString& sql)
{
    Query q(transaction, sql);
    q.exec();
    // A SELECT only opens its cursor, so this returns 0 for it.
    return q.rowsAffected();
}

} // namespace db
