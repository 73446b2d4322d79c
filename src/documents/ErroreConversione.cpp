#include "documents/ErroreConversione.h"

static QString messaggioPer(const QString& testo)
{
    return QLatin1Char('\'') + testo + QStringLiteral("' non è un valore numerico valido");
}

ErroreConversione::ErroreConversione(const QString& testo)
    : std::runtime_error(messaggioPer(testo).toStdString()), m_testo(testo), m_message(messaggioPer(testo))
{
}
