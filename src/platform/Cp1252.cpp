#include "Cp1252.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// 0x80-0x9F are the only bytes that differ from Latin-1; the undefined ones keep their control character.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    for (unsigned i = 0; i < kHighControls.size(); ++i)
        table[0x80 + i] = kHighControls[i];
    return table;
}

constexpr std::array<char16_t, 256> kDecode = makeDecodeTable();

constexpr char kUnmappable = '?';

// Characters above U+00FF with a byte are rare in this program's text, so a short scan of the table will do.
char encodeWide(char16_t c)
{
    const auto found = std::find(kHighControls.begin(), kHighControls.end(), c);
    return found == kHighControls.end() ? kUnmappable
                                        : static_cast<char>(0x80 + (found - kHighControls.begin()));
}

bool isUndefinedByte(char16_t c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

} // namespace

QByteArray Cp1252::fromUnicode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.data();
    const QChar* const end = in + text.size();
    while (in != end) {
        const char16_t c = in->unicode();
        ++in;
        if (c < 0x80 || c >= 0xA0) {
            *out++ = c <= 0xFF ? static_cast<char>(c) : encodeWide(c);
            // A character outside the basic plane is one '?', not one per UTF-16 half.
            if (QChar::isHighSurrogate(c) && in != end && in->isLowSurrogate())
                ++in;
        } else {
            *out++ = isUndefinedByte(c) ? static_cast<char>(c) : kUnmappable;
        }
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString Cp1252::toUnicode(const char* data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = kDecode[static_cast<unsigned char>(data[i])];
    return text;
}

QString Cp1252::toUnicode(const QByteArray& bytes)
{
    return toUnicode(bytes.constData(), bytes.size());
}

} // namespace platform
