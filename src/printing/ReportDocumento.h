#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "report/Report.h"

class QWidget;
class TDM;

namespace db {
class Dataset;
}
namespace platform {
class MailClient;
}
namespace report {
class PreviewDialog;
}
namespace ui {
class Dialogs;
}

//! One run of the document editor's print command, "Stampa (F12)" (mode "stampa") or "Invia E-Mail (F11)"
//! (mode "email"): it validates the document through the editor's save while the print-in-progress flag
//! is set, chooses the template by the settings, fills its data sources and variables, applies the
//! letterhead option and then shows the preview or hands the report to the e-mail step. Nothing is
//! written to the database.
//!
//!     EsecuzioneStampa stampa({.dm = dm, .dialogs = dialogs, ...});
//!     stampa.esegui(QStringLiteral("stampa"));        // or prepara() and show() in a test
class EsecuzioneStampa final
{
public:
    //! What the editor lends to the run; everything must outlive it.
    struct Editore
    {
        TDM& dm;
        ui::Dialogs& dialogs;
        //! The editor's document row (the current row, edits not yet saved included) and its lines
        //! with their calculated CLC_IMPORTO and lkp_codice, in the editor's order.
        const db::Dataset& documento;
        const db::Dataset& righe;
        //! The editor's print-in-progress flag: while it is set the save only validates.
        bool& stampaInCorso;
        //! The editor's save (true when the document passed its checks) and its recalculation of the
        //! totals; both may throw, like the editor's own handlers.
        std::function<bool()> salvaDocumento;
        std::function<void()> ricalcola;
        //! The kind being edited, 0 to 4, and its display name.
        int tipo = 0;
        QString nomeTipo;
        //! The parent of the preview window.
        QWidget* finestra = nullptr;
        //! The mail client of mode "email"; the desktop's own when none is given.
        platform::MailClient* mail = nullptr;
    };

    explicit EsecuzioneStampa(Editore editore);
    ~EsecuzioneStampa();
    EsecuzioneStampa(const EsecuzioneStampa&) = delete;
    EsecuzioneStampa& operator=(const EsecuzioneStampa&) = delete;

    //! The whole command: prepara() and, in mode "stampa", the modal preview until it is closed.
    void esegui(const QString& modo);

    //! Every step up to the preview. In mode "stampa" returns the preview, set up but not shown, and the
    //! print-in-progress flag stays set until it has been shown (esegui()) or this object goes. In mode
    //! "email" the PDF goes to the mail client and the result is nullptr, as it is when the document
    //! failed its checks or the chosen template file is missing; the flag is then already clear.
    //! Errors of the engine (a template it cannot read or lay out) are thrown, the flag cleared.
    report::PreviewDialog* prepara(const QString& modo);

    //! The report of the run: template, data sources and variables as the last prepara() left them.
    report::Report& report() { return m_report; }

    //! Shown when the template file the settings choose is not in the program folder.
    static QString messaggioModelloMancante();

private:
    //! Loads the template the settings choose; false (after saying so) when its file is missing.
    bool caricaModello();
    void impostaDati();
    void impostaVariabili();
    void applicaCartaIntestata();
    void inviaEmail();

    Editore m_editore;
    report::Report m_report;
    std::unique_ptr<report::PreviewDialog> m_anteprima;
    //! True while a prepared preview keeps the print-in-progress flag set.
    bool m_anteprimaInCorso = false;
};
