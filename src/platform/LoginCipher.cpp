/*
 * Derives a password verifier in four steps. The password's Windows-1252 bytes are hashed with MD5
 * into a 16-byte key. A fixed text is laid out in 8-byte blocks ending in its own length marker.
 * Those blocks are enciphered with two-key Triple DES in ECB mode and Base64-encoded. Each OpenSSL
 * call is checked, and a failure throws std::runtime_error with the queued OpenSSL messages; the
 * contexts sit in unique_ptr with their free functions, so a throw still releases them.
 */
#include "LoginCipher.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <QByteArray>

#include "platform/Cp1252.h"

namespace platform {

namespace {

constexpr int kBlockSize = 8;
constexpr int kKeySize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

[[noreturn]] void throwOpenSslError(const char* step)
{
    std::string message = std::string("OpenSSL: ") + step;
    // Drain the whole queue so the next caller does not see stale errors.
    while (const unsigned long code = ERR_get_error()) {
        std::array<char, 256> text{};
        ERR_error_string_n(code, text.data(), text.size());
        message += ": ";
        message += text.data();
    }
    throw std::runtime_error(message);
}

// The EVP calls used here return 1 on success; any other value counts as a failure.
void check(int result, const char* step)
{
    if (result != 1)
        throwOpenSslError(step);
}

// Kept out of the binary as one literal so the enciphered text cannot be found by a string search.
QByteArray knownPlaintext()
{
    const char word[] = {'Q', 'u', 'a', 'd', 'e', 'r', 'n', 'o'};
    const int number = 40817;
    // Eight letters plus the number written as at least five digits, zero-padded on the left, make
    // 13 bytes.
    return QByteArray(word, sizeof word) + QByteArray::number(number).rightJustified(5, '0');
}

// Whole blocks as they are, then one more block always: the remaining bytes, zeros, and their count last.
QByteArray laidOutInBlocks(const QByteArray& text)
{
    // For the 13-byte text, remaining is 5, so three zeros follow and the last of them becomes 5,
    // giving 16 bytes. A length that is a multiple of eight gains a whole block of zeros whose
    // last byte is 0.
    const qsizetype remaining = text.size() % kBlockSize;
    QByteArray blocks = text;
    blocks.append(kBlockSize - remaining, '\0');
    blocks[blocks.size() - 1] = static_cast<char>(remaining);
    return blocks;
}

std::array<unsigned char, kKeySize> md5(const QByteArray& bytes)
{
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context)
        throwOpenSslError("EVP_MD_CTX_new");
    check(EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr), "EVP_DigestInit_ex MD5");
    check(EVP_DigestUpdate(context.get(), bytes.constData(), static_cast<size_t>(bytes.size())),
          "EVP_DigestUpdate");
    std::array<unsigned char, kKeySize> digest{};
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(context.get(), digest.data(), &length), "EVP_DigestFinal_ex");
    // MD5 yields 16 bytes; the check guards the fixed-size key array against any other length.
    if (length != digest.size())
        throw std::runtime_error("OpenSSL: MD5 digest has an unexpected length");
    return digest;
}

QByteArray encryptTwoKeyTripleDes(const std::array<unsigned char, kKeySize>& key, const QByteArray& blocks)
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throwOpenSslError("EVP_CIPHER_CTX_new");
    // Two-key Triple DES takes the 16-byte digest as its key, and ECB needs no IV, so each block
    // is enciphered on its own.
    check(EVP_EncryptInit_ex(context.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr),
          "EVP_EncryptInit_ex DES-EDE-ECB");
    // The blocks already carry their own length byte; OpenSSL's padding would add a third block.
    check(EVP_CIPHER_CTX_set_padding(context.get(), 0), "EVP_CIPHER_CTX_set_padding");

    // The buffer has one block of headroom, since EVP_EncryptUpdate may write up to a block more
    // than it is given. With padding off, 16 bytes in give 16 out and the final call writes
    // nothing.
    QByteArray cipherText(blocks.size() + kBlockSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(cipherText.data());
    int written = 0;
    check(EVP_EncryptUpdate(context.get(), out, &written,
                            reinterpret_cast<const unsigned char*>(blocks.constData()),
                            static_cast<int>(blocks.size())),
          "EVP_EncryptUpdate");
    int finalWritten = 0;
    check(EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten), "EVP_EncryptFinal_ex");
    cipherText.truncate(written + finalWritten);
    return cipherText;
}

} // namespace

QString LoginCipher::verifier(const QString& password)
{
    const auto key = md5(Cp1252::fromUnicode(password));
    // The 16 enciphered bytes encode to 24 Base64 characters.
    return QString::fromLatin1(encryptTwoKeyTripleDes(key, laidOutInBlocks(knownPlaintext())).toBase64());
}

QString LoginCipher::defaultVerifier()
{
    return QStringLiteral("c1uFuuiKKSxNmsxrqB7skQ==");
}

} // namespace platform
