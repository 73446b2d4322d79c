#pragma once

#include <QList>
#include <QString>

#include "app/TipiDocumento.h"
#include "documents/Currency.h"

struct DatiTotali;
struct TotaliDocumento;

//! CLC_IMPORTO of a line: \a QTA × \a IMPORTO, negated when \a TIPODOC is a credit note, so a credit
//! note's totals are negative. Inline because the editor calls it for every line at every recalculation.
inline double ImportoRiga(double QTA, double IMPORTO, int TIPODOC)
{
    return TIPODOC == TipiDocumento::NotaCredito ? -(QTA * IMPORTO) : QTA * IMPORTO;
}

//! The document's line total S: each line added to the running sum, which is rounded to four decimals
//! after every addition.
Currency SommaRighe(const QList<double>& righe);

//! The VAT rate of \a IMPOSTAPERC in percent: 0 for exactly "Esente" (case matters), otherwise the text
//! read with the decimal comma. Throws ErroreConversione for anything else, the empty text included.
Currency AliquotaIva(const QString& IMPOSTAPERC);

//! Fills \a totali from \a dati step by step, the way the document row is written. When the VAT rate does
//! not convert it throws ErroreConversione with RIVALSAVATOT and IMPONIBILE already written and the
//! other amounts left as the caller passed them, so the document keeps exactly what was reached.
void Ricalcola(const DatiTotali& dati, TotaliDocumento& totali);

//! Net unit price the customer pays for the taxable unit price \a importo under the document's Rivalsa,
//! VAT and withholdings; lines and advance expenses play no part. Throws ErroreConversione like Ricalcola.
Currency CalcolaNetto(const DatiTotali& dati, Currency importo);

//! Taxable unit price for the net unit price \a netto, the inverse of CalcolaNetto up to the rounding of
//! the divisor. A Rivalsa exempt from VAT still counts here, unlike in CalcolaNetto.
//! Throws ErroreConversione for a bad VAT rate and std::domain_error when the divisor comes to zero.
Currency ScorporaNetto(const DatiTotali& dati, Currency netto);
