// Every text read from or written to the database passes the Windows-1252 conversion: bytes survive the
// round trip, and a text with no character outside the code page survives it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "platform/Cp1252.h"

using platform::Cp1252;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Cp1252::fromUnicode(Cp1252::toUnicode(bytes)) != bytes)
        std::abort();

    // The same input read as UTF-16, lone surrogates and all.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QString stored = Cp1252::withEquivalents(text);
    if (!Cp1252::firstWithoutByte(stored) && Cp1252::toUnicode(Cp1252::fromUnicode(stored)) != stored)
        std::abort();
    // Equivalents are already storable: a second pass changes nothing.
    if (Cp1252::withEquivalents(stored) != stored && !Cp1252::firstWithoutByte(stored))
        std::abort();
    return 0;
}
