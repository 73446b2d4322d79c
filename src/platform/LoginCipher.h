#pragma once

#include <QString>

namespace platform {

//! Turns a login password into the verifier kept in the settings row, so the password itself is never stored.
class LoginCipher
{
public:
    LoginCipher() = delete;

    //! The 24-character Base64 verifier of \a password: a fixed text enciphered with two-key Triple DES
    //! under the MD5 digest of the password's Windows-1252 bytes. Throws std::runtime_error when OpenSSL
    //! fails.
    static QString verifier(const QString& password);

    //! The verifier of the default password "9462", which a new database holds.
    static QString defaultVerifier();
};

} // namespace platform
