#pragma once

#include <QByteArray>
#include <QString>

namespace fatturapa {

struct DocumentoFattura;

//! An electronic invoice ready to be checked and written, or the reason it cannot be made.
struct FileFattura
{
    QString errore;   //!< Italian, naming what to fill; empty when the file was made
    QString nomeFile; //!< IT<partita IVA>_<progressive>.xml
    QByteArray xml;   //!< UTF-8
};

//! The largest progressive that fits the five characters of the file name.
constexpr int kProgressivoMassimo = 99999;

//! Builds the FatturaElettronica FPR12 of \a documento with the sender's \a progressivo (1 to
//! kProgressivoMassimo): TD01 for an invoice (TD06 in profession mode), TD04 for a credit note, with its
//! amounts positive. Amounts come from the stored totals, rounded to the cent half away from zero; texts
//! are cut to the schema's characters and lengths. Refuses a document kind that is not an invoice or a
//! credit note, missing data of the sender or the customer, an exempt document without its nature and a
//! payment method it cannot map to a code.
FileFattura costruisciFattura(const DocumentoFattura& documento, int progressivo);

} // namespace fatturapa
