#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "platform/Cp1252.h"

using platform::Cp1252;

namespace {

QByteArray allBytes()
{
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
        EXPECT_EQ(text.at(i).unicode(), i) << "byte " << i;
    }
}

TEST(Cp1252, HighControlRangeDecodesToTheWindowsCharacters)
{
    // Written out independently of the converter's table; undefined bytes keep their control character.
    const QString expected = QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"
                                               "\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    ASSERT_EQ(expected.size(), 32);
    const QString decoded = Cp1252::toUnicode(allBytes().mid(0x80, 32));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(decoded.at(i), expected.at(i)) << "byte 0x" << std::hex << (0x80 + i);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252::fromUnicode(c.text), c.bytes);
    }
}

TEST(Cp1252, EmptyAndEmbeddedZeroBytes)
{
    EXPECT_TRUE(Cp1252::fromUnicode(QString()).isEmpty());
    EXPECT_TRUE(Cp1252::toUnicode(nullptr, 0).isEmpty());
    EXPECT_TRUE(Cp1252::toUnicode(QByteArray()).isEmpty());

    const QString decoded = Cp1252::toUnicode("a\0\x80", 3);
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded.at(1), QChar(0));
    EXPECT_EQ(decoded.at(2), QChar(0x20AC));
}
