/*
 * Checks LoginCipher::verifier, which turns a password into a Base64 text, against values computed
 * with command-line tools. It also checks that defaultVerifier equals the verifier of "9462", and
 * that every verifier decodes to exactly 16 bytes. Equal passwords must always give the same text,
 * and a change of case or a trailing space must change it.
 */
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "platform/LoginCipher.h"

using platform::LoginCipher;

// Computed outside the program: key = md5sum of the password's Windows-1252 bytes (iconv -t CP1252), then
// printf 'Quaderno40817\0\0\5' | openssl enc -des-ede -K <key> -nopad | base64
TEST(LoginCipher, VerifierMatchesOpenSslCommandLine)
{
    // The third password has an accented letter and a euro sign, so it fails unless the text
    // reaches the key as Windows-1252 bytes rather than UTF-8.
    const struct
    {
        const char* password;
        const char* verifier;
    } cases[] = {
        {"9462", "c1uFuuiKKSxNmsxrqB7skQ=="},
        {"", "peeebEc6hwcRFyXRnHC5CA=="},
        {"Perché costa 5 €?", "dB+vCtZQVeZ7QsINdd12bQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // The literals are UTF-8 source text, so they are decoded as UTF-8 before the call.
        EXPECT_EQ(LoginCipher::verifier(QString::fromUtf8(c.password)), QLatin1String(c.verifier));
    }
}

TEST(LoginCipher, DefaultVerifierIsThatOf9462)
{
    EXPECT_EQ(LoginCipher::defaultVerifier(), LoginCipher::verifier(QStringLiteral("9462")));
}

TEST(LoginCipher, EveryVerifierIsSixteenBytesInBase64)
{
    // The cases are an empty string, one character, exactly eight bytes, a character outside
    // Windows-1252 and a thousand characters.
    const QString passwords[] = {QString(), QStringLiteral("a"), QStringLiteral("12345678"),
                                 QString::fromUtf8("àèìòù€ Ω"), QString(1000, QLatin1Char('x'))};
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.left(20).toStdString());
        const QString verifier = LoginCipher::verifier(password);
        // Sixteen bytes make six Base64 groups: 5 × 3 bytes plus one byte left over, which is
        // padded with "==", giving 24 characters.
        EXPECT_EQ(verifier.size(), 24);
        EXPECT_TRUE(verifier.endsWith(QLatin1String("==")));
        const auto decoded =
            QByteArray::fromBase64Encoding(verifier.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_TRUE(decoded);
        EXPECT_EQ(decoded.decoded.size(), 16);
        // A second call must match the first, so nothing random goes into the result.
        EXPECT_EQ(LoginCipher::verifier(password), verifier);
    }
}

TEST(LoginCipher, PasswordsDifferingOnlyInCaseGiveDifferentVerifiers)
{
    EXPECT_NE(LoginCipher::verifier(QStringLiteral("Brevora")),
              LoginCipher::verifier(QStringLiteral("brevora")));
    EXPECT_NE(LoginCipher::verifier(QStringLiteral("9462")), LoginCipher::verifier(QStringLiteral("9462 ")));
}
