/*
 * Fills a document's PDF properties with the program's fixed name as author and that name plus a
 * credit line as subject.
 */
#include "printing/EsportaPdf.h"

namespace {

const QString kProdotto = QStringLiteral("Brevora");
const QString kCredito = QStringLiteral(" - software di fatturazione - www.brevora.it");

} // namespace

report::PdfOptions OpzioniPdfDocumento(const QString& titolo)
{
    report::PdfOptions opzioni;
    opzioni.title = titolo;
    opzioni.author = kProdotto;
    opzioni.subject = kProdotto + kCredito;
    return opzioni;
}
