#include "fatturapa/ModalitaPagamento.h"

#include <QRegularExpression>

namespace fatturapa {

namespace {

struct Voce
{
    const char* parole; //!< a pattern over the whole words of the text, lower case
    const char* codice;
};

// The more particular words come first: "assegno circolare" before "assegno", "carta" after "bollettino".
const Voce kVoci[] = {
    {"contant[ie]|contrassegno|cash", "MP01"},
    {"assegno circolare|assegni circolari", "MP03"},
    {"assegn[oi]", "MP02"},
    {"bonific[oi]|rimessa diretta|trasferimento", "MP05"},
    {"vaglia cambiario", "MP06"},
    {"bollettino", "MP07"},
    {"carta|carte|bancomat|pos|card", "MP08"},
    {"r\\.?i\\.?d\\.?", "MP09"},
    {"ri\\.? ?ba\\.?|riba|ricevuta bancaria", "MP12"},
    {"m\\.?a\\.?v\\.?", "MP13"},
    {"sepa direct debit|sdd|addebito diretto", "MP19"},
    {"pagopa", "MP23"},
};

} // namespace

QString codiceModalitaPagamento(const QString& descrizione)
{
    const QString testo = descrizione.toLower();
    for (const Voce& voce : kVoci) {
        const QRegularExpression parola(
            QStringLiteral("(^|[^a-z0-9])(%1)($|[^a-z0-9])").arg(QString::fromLatin1(voce.parole)));
        if (parola.match(testo).hasMatch())
            return QString::fromLatin1(voce.codice);
    }
    return {};
}

} // namespace fatturapa
