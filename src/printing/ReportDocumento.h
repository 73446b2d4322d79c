#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "report/Report.h"

#include "app/TipiDocumento.h"

#include "printing/MailDocumento.h"

class QWidget;
class TDM;

namespace db {
class Dataset;
}
namespace report {
class PreviewDialog;
}
namespace ui {
class Dialogs;
}

//! What the print of a document reads of the editor: its datasets as they stand and the kind's names.
//! Nothing here calls back into the editor; validating and recalculating come before.
struct DocumentoDaStampare
{
    //! The document row (the current row, edits not yet saved included) and its lines with their
    //! calculated CLC_IMPORTO and lkp_codice, in the editor's order. Both must outlive the report.
    const db::Dataset& documento;
    const db::Dataset& righe;
    //! The kind being printed and its display name ("Fattura", "Preventivo", ...).
    int tipo = TipiDocumento::Fattura;
    QString nomeTipo;
};

//! The document's report ready to lay out, everything of "Stampa (F12)" and "Invia E-Mail (F11)" up to
//! where the two part: the template the settings choose, its data sources and variables, the letterhead
//! option applied. Nothing is written to the database. nullopt, after saying so, when the chosen template
//! file is not in the program folder; a template the engine cannot read throws its error.
std::optional<report::Report> PreparaReportDocumento(TDM& dm, ui::Dialogs& dialogs,
                                                     const DocumentoDaStampare& documento);

//! The preview of a document's report (CreaAnteprima): its export proposes "<kind>_<number>.pdf" and
//! writes the document's PDF properties, titled "<kind> <number>".
std::unique_ptr<report::PreviewDialog> CreaAnteprimaDocumento(const report::Report& report,
                                                              const DocumentoDaStampare& documento,
                                                              ui::Dialogs& dialogs, QWidget* parent);

//! What the e-mail of the document needs besides its report; the address is the customer's as the
//! customer list holds it, not a copy in the document.
DatiEmail DatiEmailDocumento(TDM& dm, const DocumentoDaStampare& documento);

//! Shown when the template file the settings choose is not in the program folder.
QString MessaggioModelloMancante();
