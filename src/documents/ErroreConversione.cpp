/*
 * Builds the conversion error, keeping the offending text and the shared not-a-number message. The
 * same message also becomes what() as a std::string.
 */
#include "documents/ErroreConversione.h"

#include "ui/NumberText.h"

static QString messaggioPer(const QString& testo)
{
    return ui::notANumberMessage(testo);
}

ErroreConversione::ErroreConversione(const QString& testo)
    : std::runtime_error(messaggioPer(testo).toStdString()), m_testo(testo), m_message(messaggioPer(testo))
{
}
