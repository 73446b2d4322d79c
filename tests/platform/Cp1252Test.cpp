/*
 * Checks the Cp1252 converter in both directions. Every byte must decode to one UTF-16 unit and
 * encode back unchanged, bytes outside 0x80–0x9F must match Latin-1, and that range is compared
 * with a hand-written list. Further cases cover Italian text, characters with no byte (encoded as
 * '?'), empty and zero-containing input, withEquivalents, which swaps typographic characters for
 * ones that have a byte, and firstWithoutByte, which reports the first code point that would be
 * lost.
 */
#include <optional>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "platform/Cp1252.h"

using platform::Cp1252;

namespace {

// Builds the bytes 0x00 to 0xFF in order, so byte i sits at index i and tests can compare
// positions with byte values directly.
QByteArray allBytes()
{
    // Qt::Uninitialized skips zero-filling because the loop writes every slot.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

} // namespace

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    const QByteArray bytes = allBytes();
    const QString text = Cp1252::toUnicode(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1252::fromUnicode(text), bytes);
}

TEST(Cp1252, BytesOutsideHighControlsAreLatin1)
{
    const QString text = Cp1252::toUnicode(allBytes());
    for (int i = 0; i < 256; ++i) {
        if (i >= 0x80 && i <= 0x9F)
            continue;
        // Comparing unicode() with i means byte 0xE9 must decode to U+00E9, and likewise for each
        // of the 224 bytes outside the skipped range.
        EXPECT_EQ(text.at(i).unicode(), i) << "byte " << i;
    }
}

TEST(Cp1252, HighControlRangeDecodesToTheWindowsCharacters)
{
    // Written out independently of the converter's table; undefined bytes keep their control character.
    const QString expected = QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"
                                               "\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    // Guards the literal itself, since one mistyped character would shift every later comparison.
    ASSERT_EQ(expected.size(), 32);
    const QString decoded = Cp1252::toUnicode(allBytes().mid(0x80, 32));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(decoded.at(i), expected.at(i)) << "byte 0x" << std::hex << (0x80 + i);
    // The reverse direction must give back all 32 bytes, including the five undefined ones that
    // decode to their own C1 controls.
    EXPECT_EQ(Cp1252::fromUnicode(expected), allBytes().mid(0x80, 32));
}

TEST(Cp1252, ItalianTextAndEuroBothWays)
{
    const struct
    {
        const char* utf8;
        QByteArray bytes;
    } cases[] = {
        {"Perché costa 5 €?", QByteArray("Perch\xE9 costa 5 \x80?")},
        {"Più già là così però", QByteArray("Pi\xF9 gi\xE0 l\xE0 cos\xEC per\xF2")},
        {"ÀÈÉÌÒÙ àèéìòù", QByteArray("\xC0\xC8\xC9\xCC\xD2\xD9 \xE0\xE8\xE9\xEC\xF2\xF9")},
        {"l’ordine “n° 7” – ok…", QByteArray("l\x92ordine \x93n\xB0 7\x94 \x96 ok\x85")},
    };
    // Each case is checked three ways: encoding, decoding a QByteArray, and decoding a pointer
    // with a length, so both toUnicode overloads must agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(Cp1252::fromUnicode(text), c.bytes);
        EXPECT_EQ(Cp1252::toUnicode(c.bytes), text);
        EXPECT_EQ(Cp1252::toUnicode(c.bytes.constData(), c.bytes.size()), text);
    }
}

TEST(Cp1252, CharacterWithoutByteBecomesQuestionMark)
{
    const struct
    {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"Greek letter", QString::fromUtf8("aΩb"), QByteArray("a?b")},
        {"arrow next to euro", QString::fromUtf8("€→€"), QByteArray("\x80?\x80")},
        {"C1 control whose byte means euro", QString(QChar(0x0080)), QByteArray("?")},
        {"C1 control whose byte means Ÿ", QString(QChar(0x009F)), QByteArray("?")},
        {"undefined byte keeps its control", QString(QChar(0x0081)), QByteArray("\x81")},
        {"character outside the basic plane is one mark", QString::fromUtf8("x😀y"), QByteArray("x?y")},
        {"lone surrogate", QString(QChar(0xD800)) + QLatin1Char('z'), QByteArray("?z")},
    };
    // U+0080 and U+009F get '?' because their bytes belong to other characters, while U+0081 keeps
    // byte 0x81 since that byte decodes back to it; a surrogate pair gives a single '?', not two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252::fromUnicode(c.text), c.bytes);
    }
}

TEST(Cp1252, EmptyAndEmbeddedZeroBytes)
{
    EXPECT_TRUE(Cp1252::fromUnicode(QString()).isEmpty());
    // A null pointer with length zero must be accepted and give an empty string.
    EXPECT_TRUE(Cp1252::toUnicode(nullptr, 0).isEmpty());
    EXPECT_TRUE(Cp1252::toUnicode(QByteArray()).isEmpty());

    // The explicit length 3 carries decoding past the embedded zero, where a C-string reading
    // would stop, so the 0x80 after it must still come out as the euro sign.
    const QString decoded = Cp1252::toUnicode("a\0\x80", 3);
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded.at(1), QChar(0));
    EXPECT_EQ(decoded.at(2), QChar(0x20AC));
}

TEST(Cp1252, TypographicCharactersWithoutByteGetTheirEquivalents)
{
    const struct
    {
        const char* name;
        const char* pasted;
        const char* stored;
    } cases[] = {
        {"characters with a byte stay", "l’ordine “n° 7” ‘a’ – — … € „x‚ • ™",
         "l’ordine “n° 7” ‘a’ – — … € „x‚ • ™"},
        {"hyphens and minus", "e‐mail, non‑stop, −5", "e-mail, non-stop, -5"},
        {"figure dash and horizontal bar", "1‒2 ―", "1–2 —"},
        {"spaces of other widths", "a\u2002b\u2003c\u2009d\u200Ae", "a b c d e"},
        {"spaces that do not break", "10\u2007000 1\u202F000", "10\u00A0000 1\u00A0000"},
        {"zero-width marks", "\uFEFFab\u200Bc\u2060d\u200Ee", "abcde"},
        {"primes and the modifier apostrophe", "5′ 7″ dellʼanno", "5' 7\" dell'anno"},
        {"reversed quotes", "‛a‟", "‘a“"},
        {"ligatures", "ﬁne ﬂusso", "fine flusso"},
        {"slashes", "1⁄2 a∕b", "1/2 a/b"},
        {"separators of lines and paragraphs", "a\u2028b\u2029c", "a\nb\nc"},
        {"decomposed accents", "perche\u0301 citta\u0300", "perché città"},
        {"what stays without a byte", "x😀y Ω", "x😀y Ω"},
    };
    // The first case shows that characters which already have a byte pass unchanged, and the last
    // shows that characters with no equivalent are left in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decomposed accents must come out composed, e.g. e followed by U+0301 becomes é, which
        // has a byte.
        EXPECT_EQ(Cp1252::withEquivalents(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.stored));
    }
}

TEST(Cp1252, FirstCharacterWithoutByteIsAWholeCodePoint)
{
    const struct
    {
        const char* name;
        QString text;
        std::optional<char32_t> found;
    } cases[] = {
        {"Italian text with euro and curly quotes", QString::fromUtf8("Perché “5 €” – ok…"), std::nullopt},
        {"undefined byte keeps its control", QString(QChar(0x0081)), std::nullopt},
        {"emoji", QString::fromUtf8("Grazie 😀!"), U'\U0001F600'},
        {"Chinese name", QString::fromUtf8("Sig. 王伟"), U'王'},
        {"Greek letter after euro", QString::fromUtf8("€Ω"), U'Ω'},
        {"C1 control whose byte means euro", QString(QChar(0x0080)), U'\u0080'},
        {"lone surrogate", QString(QChar(0xD800)) + QLatin1Char('z'), U'\xD800'},
        {"hyphen not yet given its equivalent", QString::fromUtf8("e‐mail"), U'\u2010'},
    };
    // A whole code point is expected, so the emoji comes back as U+1F600 rather than its first
    // surrogate; nullopt means the text encodes without loss.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252::firstWithoutByte(c.text), c.found);
    }
}
