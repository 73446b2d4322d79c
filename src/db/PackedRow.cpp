/*
 * Packs a row of variants into one heap block and reads single cells back out of it without
 * rebuilding variants. packFrom works in two passes. The first picks a tag for each column and
 * adds up the text characters, and it gives up with an empty row when any value has a type no tag
 * covers. The second allocates the block once, at its exact size, and writes the header, slots,
 * tags and characters. cell decodes one column from its tag and slot, and value and values go
 * through cell, so pack and cell must agree on the offsets that slotsAt, tagsAt and textsAt
 * compute.
 */
#include "db/PackedRow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include <QDate>
#include <QVarLengthArray>

namespace db {

namespace {

// The block: the column count (four bytes, then four unused), one eight-byte slot per column, one tag
// byte per column, then the texts' characters. A text's slot holds the byte offset of its characters in
// the block and their number.
enum class Tag : unsigned char { Null, Int, LongLong, Bool, Double, Date, Text, NullText };

// Four bytes of column count plus four unused ones, so the first slot starts on an eight-byte
// boundary.
constexpr size_t kHeader = 8;
constexpr size_t kSlot = 8;

size_t slotsAt()
{
    return kHeader;
}

size_t tagsAt(size_t columns)
{
    return kHeader + columns * kSlot;
}

size_t textsAt(size_t columns)
{
    // Rounds the end of the tag bytes up to an even offset so the UTF-16 characters start on a
    // two-byte boundary: with 3 columns the tags end at 8 + 24 + 3 = 35 and the texts start at 36;
    // with 2 columns they end at 26, already even.
    return (tagsAt(columns) + columns + 1) & ~size_t(1);
}

//! The tag \a value is packed with, or nothing when it cannot be packed. \a fetched: the value comes from
//! a query, which never makes a variant of a type without a value, so that costly test is left out.
std::optional<Tag> tagOf(const QVariant& value, bool fetched)
{
    std::optional<Tag> tag;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        // An invalid variant is NULL whether fetched or not, so it skips the isNull test below.
        return Tag::Null;
    case QMetaType::Int:
        tag = Tag::Int;
        break;
    case QMetaType::LongLong:
        tag = Tag::LongLong;
        break;
    case QMetaType::Bool:
        tag = Tag::Bool;
        break;
    case QMetaType::Double:
        tag = Tag::Double;
        break;
    case QMetaType::QDate:
        tag = Tag::Date;
        break;
    case QMetaType::QString:
        // A null QString is kept apart from an empty one: NullText stores no characters and reads
        // back as a Text cell with no view set.
        tag = static_cast<const QString*>(value.constData())->isNull() ? Tag::NullText : Tag::Text;
        break;
    default:
        // Any other type makes packFrom return an empty row, so the caller keeps the row in its
        // variant form.
        return std::nullopt;
    }
    // A variant made of a type alone holds no value: it is not a value of that type.
    if (!fetched && value.isNull())
        return std::nullopt;
    return tag;
}

template <typename T> void put(char* block, size_t at, T value)
{
    // Values go in and out through memcpy, so a T is copied at any byte offset of the char block
    // without a typed pointer into it.
    std::memcpy(block + at, &value, sizeof(T));
}

template <typename T> T get(const char* block, size_t at)
{
    T value;
    std::memcpy(&value, block + at, sizeof(T));
    return value;
}

} // namespace

PackedRow PackedRow::pack(const QList<QVariant>& values, int columns)
{
    // Columns past the end of values come back as nullptr and pack as NULL; fetched is 0, so every
    // value gets the isNull test.
    return packFrom([&](qsizetype i) { return i < values.size() ? &values[i] : nullptr; }, columns, 0);
}

PackedRow PackedRow::pack(const QList<QVariant>& fetched, const QList<QVariant>& calculated, int columns)
{
    return packFrom(
        [&](qsizetype i) {
            if (i < fetched.size())
                return &fetched[i];
            // calculated is indexed by the same column number, so its entries below fetched.size()
            // are never read.
            return i < calculated.size() ? &calculated[i] : nullptr;
        },
        columns, fetched.size());
}

template <typename At> PackedRow PackedRow::packFrom(const At& at, int columns, qsizetype fetched)
{
    // Missing values point at this shared invalid variant, which tagOf tags as Null.
    static const QVariant null;
    const auto count = size_t(columns);
    const auto n = qsizetype(count);
    // Up to 64 columns the pointers and tags stay on the stack.
    QVarLengthArray<const QVariant*, 64> values(n);
    QVarLengthArray<Tag, 64> tags(n);
    size_t characters = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant* value = at(i);
        values[i] = value ? value : &null;
        const std::optional<Tag> tag = tagOf(*values[i], i < fetched);
        if (!tag)
            return PackedRow();
        tags[i] = *tag;
        if (*tag == Tag::Text)
            characters += size_t(static_cast<const QString*>(values[i]->constData())->size());
    }
    // Offsets and lengths are stored as 32-bit numbers; this cap keeps the text bytes, two per
    // character, within half of that range.
    if (characters > UINT32_MAX / 4)
        return PackedRow();

    PackedRow row;
    const size_t texts = textsAt(count);
    // The block size is exact: the header, slots and even-rounded tags, then two bytes per text
    // character.
    row.m_block.reset(new char[texts + characters * sizeof(char16_t)]);
    char* block = row.m_block.get();
    put(block, 0, std::uint32_t(count));
    put(block, 4, std::uint32_t(0));
    size_t textAt = texts;
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = slotsAt() + i * kSlot;
        const QVariant& value = *values[qsizetype(i)];
        const Tag tag = tags[qsizetype(i)];
        block[tagsAt(count) + i] = char(tag);
        const void* data = value.constData();
        switch (tag) {
        case Tag::Null:
        case Tag::NullText:
            // NULL slots are zeroed, so every slot byte is written.
            put(block, slot, qint64(0));
            break;
        case Tag::Int:
            put(block, slot, qint64(*static_cast<const int*>(data)));
            break;
        case Tag::LongLong:
            put(block, slot, qint64(*static_cast<const qlonglong*>(data)));
            break;
        case Tag::Bool:
            put(block, slot, qint64(*static_cast<const bool*>(data) ? 1 : 0));
            break;
        case Tag::Double:
            put(block, slot, *static_cast<const double*>(data));
            break;
        case Tag::Date:
            // A date is stored as its Julian day, which cell hands back as the integer of a Date
            // cell.
            put(block, slot, qint64(static_cast<const QDate*>(data)->toJulianDay()));
            break;
        case Tag::Text: {
            const QString& text = *static_cast<const QString*>(data);
            const size_t bytes = size_t(text.size()) * sizeof(char16_t);
            // constData(), not utf16(): the latter copies a string without a terminating zero to add one.
            std::memcpy(block + textAt, text.constData(), bytes);
            // The slot holds the characters' byte offset from the block's start, then their count
            // in characters, not in bytes.
            put(block, slot, std::uint32_t(textAt));
            put(block, slot + 4, std::uint32_t(text.size()));
            // Texts follow one another in column order with no gap between them.
            textAt += bytes;
            break;
        }
        }
    }
    return row;
}

int PackedRow::columnCount() const
{
    return m_block ? int(get<std::uint32_t>(m_block.get(), 0)) : 0;
}

Cell PackedRow::cell(int column) const
{
    Cell cell;
    const char* block = m_block.get();
    // An empty row or a negative column gives the default cell.
    if (!block || column < 0)
        return cell;
    const auto count = size_t(get<std::uint32_t>(block, 0));
    const auto i = size_t(column);
    if (i >= count)
        return cell;
    const size_t slot = slotsAt() + i * kSlot;
    switch (Tag(block[tagsAt(count) + i])) {
    case Tag::Null:
        break;
    case Tag::Int:
        cell.kind = Cell::Kind::Int;
        cell.integer = get<qint64>(block, slot);
        break;
    case Tag::LongLong:
        cell.kind = Cell::Kind::LongLong;
        cell.integer = get<qint64>(block, slot);
        break;
    case Tag::Bool:
        cell.kind = Cell::Kind::Bool;
        cell.integer = get<qint64>(block, slot);
        break;
    case Tag::Double:
        cell.kind = Cell::Kind::Double;
        cell.real = get<double>(block, slot);
        break;
    case Tag::Date:
        cell.kind = Cell::Kind::Date;
        cell.integer = get<qint64>(block, slot);
        break;
    case Tag::Text:
        cell.kind = Cell::Kind::Text;
        // The view points into m_block, so it is valid only while this row keeps its block.
        cell.text = QStringView(reinterpret_cast<const char16_t*>(block + get<std::uint32_t>(block, slot)),
                                qsizetype(get<std::uint32_t>(block, slot + 4)));
        break;
    case Tag::NullText:
        cell.kind = Cell::Kind::Text;
        break;
    }
    return cell;
}

QList<QVariant> PackedRow::values() const
{
    // Each value is rebuilt from its cell, so the variants are new objects, not the ones packed.
    const int count = columnCount();
    QList<QVariant> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(value(i));
    return result;
}

} // namespace db
