#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

//! Conversion between Unicode text and Windows-1252 bytes, the encoding of every text the database holds;
//! Qt 6 ships no codec for it.
class Cp1252
{
public:
    Cp1252() = delete;

    //! The Windows-1252 bytes of \a text; a character with no byte in the code page becomes '?'.
    //! The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) come from the control
    //! characters of the same value, so every byte string survives toUnicode() and back.
    static QByteArray fromUnicode(QStringView text);

    //! \a text with decomposed accents composed and the common typographic characters that have no byte
    //! in the code page replaced by the nearest ones that do: spaces of other widths, hyphens and the minus
    //! sign, primes and the modifier apostrophe, the fraction slash, the fi and fl ligatures, line and
    //! paragraph separators; zero-width marks are dropped. Characters that have a byte (curly quotes,
    //! dashes, the ellipsis, the euro sign) stay as they are.
    static QString withEquivalents(const QString& text);

    //! The first character of \a text that has no byte in the code page, as a whole code point (an emoji
    //! is one character), or nothing when every character has one.
    static std::optional<char32_t> firstWithoutByte(QStringView text);

    //! The text that the \a size Windows-1252 bytes at \a data stand for.
    static QString toUnicode(const char* data, qsizetype size);
    static QString toUnicode(const QByteArray& bytes);
};

} // namespace platform
