/*
 * Converts text into the Windows-1252 bytes the database stores, after typographic substitution.
 * When a character still has no byte, it throws a DbError with an Italian message naming that
 * character and the field it came from.
 */
#include "db/StoredText.h"

#include "db/DbError.h"
#include "platform/Cp1252.h"

namespace db {

namespace {

QString refusal(char32_t c, const QString& field)
{
    // A non-printable character is named by its code alone.
    const QString shown = QChar::isPrint(c) ? QString::fromUcs4(&c, 1) : QString();
    // Pads to at least four hex digits: 0x41 gives "U+0041" and 0x1F600 gives "U+1F600".
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const QString character = shown.isEmpty() ? QStringLiteral("Il carattere %1").arg(code)
                                              : QStringLiteral("Il carattere \"%1\" (%2)").arg(shown, code);
    const QString where = field.isEmpty() ? QStringLiteral("nel testo dell'istruzione SQL")
                                          : QStringLiteral("nel campo \"%1\"").arg(field);
    return QStringLiteral("%1 %2 non può essere salvato: il database accetta solo i caratteri dell'alfabeto "
                          "occidentale (Windows-1252). Eliminarlo o sostituirlo.")
        .arg(character, where);
}

} // namespace

QByteArray storedText(const QString& text, const QString& field)
{
    const QString stored = platform::Cp1252::withEquivalents(text);
    // The check runs on the substituted text, so only characters without an equivalent are
    // refused.
    if (const auto c = platform::Cp1252::firstWithoutByte(stored))
        throw DbError(refusal(*c, field));
    return platform::Cp1252::fromUnicode(stored);
}

} // namespace db
