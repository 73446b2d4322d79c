#pragma once

#include <QDate>
#include <QString>

namespace platform {
class MailClient;
}
namespace report {
class Report;
}
namespace ui {
class Dialogs;
}

//! What the e-mail of a document needs besides its report; the editor fills it when "Invia E-Mail" runs.
struct DatiEmail
{
    //! Display name of the document's kind ("Fattura", "Preventivo", ...).
    QString NomeTipoCorrente;
    //! The document number without its suffix.
    int NUMERO = 0;
    QDate DATA;
    //! The customer's address from the customer list (not from the document); empty for none.
    QString EMAIL;
    //! The own company name from the settings, signing the text.
    QString RAGIONE_SOCIALE;
    //! The program's temp folder (TDM::cartellaTemp()), which must exist.
    QString cartellaTemp;
};

//! Where the e-mail's PDF goes: <temp>/<NomeTipoCorrente>_<NUMERO>.pdf, so documents that differ only by
//! suffix share one file.
QString PercorsoPdfEmail(const DatiEmail& dati);

//! Writes \a report (template, sources and variables already set) as the PDF of PercorsoPdfEmail(),
//! overwriting any earlier one, then opens a new message of \a mail with subject, text, the customer as
//! recipient when there is an address, and the PDF attached. A PDF that cannot be laid out or written
//! shows the engine's message and sends nothing; a client that does not accept the message shows its
//! code. Returns true only when the client accepted the message. The PDF stays in the temp folder.
bool InviaDocumentoEmail(const report::Report& report, const DatiEmail& dati, platform::MailClient& mail,
                         ui::Dialogs& dialogs);
