/*
 * Sends a document by e-mail in two steps: it exports the report to a PDF in the temp folder, then
 * hands the mail client a message built from DatiEmail with that PDF attached. A failed export
 * stops before the client is used.
 */
#include "printing/MailDocumento.h"

#include <QDir>

#include "platform/KeepPainting.h"
#include "platform/MailClient.h"
#include "report/Report.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "printing/EsportaPdf.h"

namespace {

const QString kRigaA = QStringLiteral("\r\n");

QString oggetto(const DatiEmail& dati)
{
    // For example Fattura number 12 gives "Invio Fattura 12 del " followed by the date as
    // dd-MM-yyyy.
    return QStringLiteral("Invio %1 %2 del %3")
        .arg(dati.NomeTipoCorrente, QString::number(dati.NUMERO),
             dati.DATA.toString(QStringLiteral("dd-MM-yyyy")));
}

// Mail clients on every system take CR LF as the line break of a message text.
QString testo(const DatiEmail& dati)
{
    return QStringLiteral("Alleghiamo alla presente il documento in oggetto.") + kRigaA +
           QStringLiteral("Con l'occasione, porgiamo distinti saluti.") + kRigaA + kRigaA +
           dati.RAGIONE_SOCIALE;
}

} // namespace

QString PercorsoPdfEmail(const DatiEmail& dati)
{
    return QDir(dati.cartellaTemp)
        .absoluteFilePath(QStringLiteral("%1_%2.pdf").arg(dati.NomeTipoCorrente).arg(dati.NUMERO));
}

bool InviaDocumentoEmail(const report::Report& report, const DatiEmail& dati, platform::MailClient& mail,
                         ui::Dialogs& dialogs)
{
    const QString pdf = PercorsoPdfEmail(dati);
    const QString titolo = QStringLiteral("%1 %2").arg(dati.NomeTipoCorrente).arg(dati.NUMERO);
    // A false result from guard means the export did not complete; no message is built then.
    if (!ui::guard(dialogs, [&] { report.exportPdf(pdf, OpzioniPdfDocumento(titolo), platform::KeepPainting()); }))
        return false;

    platform::MailMessage messaggio;
    // Trimmed so stray blanks kept in the customer list do not reach the client.
    messaggio.recipient = dati.EMAIL.trimmed();
    messaggio.subject = oggetto(dati);
    messaggio.body = testo(dati);
    // The attachment path uses the system's own separators, as the mail client sees it.
    messaggio.attachment = QDir::toNativeSeparators(pdf);
    const int esito = mail.send(messaggio);
    // Zero counts as accepted; any other code is shown in the error text.
    if (esito == 0)
        return true;
    dialogs.error(QStringLiteral("E-Mail non inviata:  (") + QString::number(esito) + QStringLiteral(")."));
    return false;
}
