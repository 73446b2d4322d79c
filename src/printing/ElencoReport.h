#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "report/Report.h"
#include "report/ReportTemplate.h"

class QWidget;
class TDM;

namespace ui {
class Dialogs;
}

//! What the document list's search group shows when its "Stampa" is pressed: the printout's filter lines
//! are made from these values, while the rows come from the list's own filter on TFatture.
struct FiltroDocumenti
{
    QString ricerca; //!< the search box as typed
    //! Captions of the kind 0 and kind 1 boxes (the data module's NomeFattura and NomeProforma).
    QString nomeFattura;
    QString nomeProforma;
    bool fattura = true;
    bool proforma = true;
    bool ricevuta = true;
    bool preventivo = true;
    bool notaCredito = true;
    //! RGStato's index: not printed, the list's filter already holds it.
    int stato = 0;
    QDate dal;
    QDate al;
};

// The three list templates, built into the program from templates/elenchi: A4 with their title band on page 1
// only and the page counter on every page.

//! Documents, reading DSRepElencoFatture and the variables TITOLOFT, Des, Periodo and TipoDocFilter.
report::ReportTemplate RepElencoFatture();
//! Customers, reading DSRepClienti and the variable Des.
report::ReportTemplate RepClienti();
//! Articles, reading DSRepArticoli and the variable Des.
report::ReportTemplate RepArticoli();

//! The kinds line: "Tutti" with every box ticked; otherwise the ticked captions in the order kind 0,
//! kind 1, Preventivo, Ricevuta, Nota credito, every one after the first preceded by ", " even when
//! nothing precedes it (only Preventivo and Ricevuta give ", Preventivo, Ricevuta").
QString TipoDocFilter(const FiltroDocumenti& filtro);
//! "Dal 01/01/2013 al 31/12/2013".
QString PeriodoElenco(const QDate& dal, const QDate& al);

//! The list reports ready to run on the data module's shared datasets as they stand (order and filter),
//! with their variables set; nullopt when the list shows no row, since an empty list prints nothing.
std::optional<report::Report> preparaElencoDocumenti(TDM& dm, const FiltroDocumenti& filtro);
std::optional<report::Report> preparaElencoClienti(TDM& dm, const QString& ricerca);
std::optional<report::Report> preparaElencoArticoli(TDM& dm, const QString& ricerca);

// "Stampa" of the Documenti, Clienti and Servizi/Articoli pages: prepare, then show the preview modally;
// nothing at all happens on an empty list.
void StampaElencoDocumenti(TDM& dm, ui::Dialogs& dialogs, const FiltroDocumenti& filtro, QWidget* parent);
void StampaElencoClienti(TDM& dm, ui::Dialogs& dialogs, const QString& ricerca, QWidget* parent);
void StampaElencoArticoli(TDM& dm, ui::Dialogs& dialogs, const QString& ricerca, QWidget* parent);
