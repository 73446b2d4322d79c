#include "Cp1252.h"

#include <algorithm>
#include <array>
#include <iterator>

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

bool hasByte(char16_t c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || isUndefinedByte(c) || encodeWide(c) != kUnmappable;
}

// What a word processor, a web page or a PDF puts into pasted text in place of a plain character; empty
// for the marks that only steer the layout.
struct Equivalent
{
    char16_t from;
    const char16_t* to;
};

constexpr Equivalent kEquivalents[] = {
    {u'\u02BC', u"'"},      // modifier letter apostrophe
    {u'\u2002', u" "},      // en space
    {u'\u2003', u" "},      // em space
    {u'\u2004', u" "},      // three-per-em space
    {u'\u2005', u" "},      // four-per-em space
    {u'\u2006', u" "},      // six-per-em space
    {u'\u2007', u"\u00A0"}, // figure space, which does not break
    {u'\u2008', u" "},      // punctuation space
    {u'\u2009', u" "},      // thin space
    {u'\u200A', u" "},      // hair space
    {u'\u200B', u""},       // zero-width space
    {u'\u200C', u""},       // zero-width non-joiner
    {u'\u200D', u""},       // zero-width joiner
    {u'\u200E', u""},       // left-to-right mark
    {u'\u200F', u""},       // right-to-left mark
    {u'\u2010', u"-"},      // hyphen
    {u'\u2011', u"-"},      // non-breaking hyphen
    {u'\u2012', u"\u2013"}, // figure dash
    {u'\u2015', u"\u2014"}, // horizontal bar
    {u'\u201B', u"\u2018"}, // reversed single quotation mark
    {u'\u201F', u"\u201C"}, // reversed double quotation mark
    {u'\u2024', u"."},      // one dot leader
    {u'\u2028', u"\n"},     // line separator
    {u'\u2029', u"\n"},     // paragraph separator
    {u'\u202F', u"\u00A0"}, // narrow no-break space
    {u'\u2032', u"'"},      // prime
    {u'\u2033', u"\""},     // double prime
    {u'\u2044', u"/"},      // fraction slash
    {u'\u2060', u""},       // word joiner
    {u'\u2212', u"-"},      // minus sign
    {u'\u2215', u"/"},      // division slash
    {u'\uFB01', u"fi"},     // ligature fi
    {u'\uFB02', u"fl"},     // ligature fl
    {u'\uFEFF', u""},       // byte order mark, zero-width no-break space
};

static_assert(std::is_sorted(std::begin(kEquivalents), std::end(kEquivalents),
                             [](const Equivalent& a, const Equivalent& b) { return a.from < b.from; }),
              "equivalentOf searches the table by halves");

const Equivalent* equivalentOf(char16_t c)
{
    const auto found = std::lower_bound(std::begin(kEquivalents), std::end(kEquivalents), c,
                                        [](const Equivalent& e, char16_t v) { return e.from < v; });
    return found != std::end(kEquivalents) && found->from == c ? found : nullptr;
}

} // namespace

QString Cp1252::withEquivalents(const QString& text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return hasByte(c.unicode()); }))
        return text;
    // A letter followed by a combining accent (as some systems paste it) becomes the one accented letter.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString result;
    result.reserve(composed.size());
    for (const QChar c : composed) {
        if (const Equivalent* e = equivalentOf(c.unicode()))
            result += QString::fromUtf16(e->to);
        else
            result += c;
    }
    return result;
}

std::optional<char32_t> Cp1252::firstWithoutByte(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (hasByte(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, text[i + 1].unicode());
        return c;
    }
    return std::nullopt;
}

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
