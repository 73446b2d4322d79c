/*
 * Builds the columns and search boxes shared by the customer and article grids, in two views: the
 * page and the list window. Each constant table gives a column's field, title, kind and one width
 * per view. mostraColonne takes the width for the requested view, skips columns whose width is
 * zero, and passes the kept columns and their widths to the grid in the same order. creaRicerca
 * makes a "Cerca" group box holding one clearable line edit. The file also supplies the shared
 * dataset options and a helper that finds the outermost window above a widget.
 */
#include "masterdata/Anagrafiche.h"

#include <span>

#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QPalette>

#include "db/DatasetModel.h"
#include "ui/DBGrid.h"

#include "app/UDM.h"

namespace Anagrafiche {

namespace {

using Colonna = db::DatasetModel::Column;

//! One column of a master-data grid, with its width on the page and in the list window.
struct ColonnaGriglia
{
    const char* campo;
    const char* titolo;
    int larghezzaPagina;
    int larghezzaElenco; //!< 0: the list window leaves the column out
    Colonna::Kind tipo = Colonna::Kind::Text;
};

// Partita Iva and Codice Fiscale have a list width of 0, so the list window shows 9 of these 11
// columns while the page shows all of them.
const ColonnaGriglia kColonneClienti[] = {
    {.campo = "RAGIONE_SOCIALE", .titolo = "Ragione Sociale", .larghezzaPagina = 190, .larghezzaElenco = 200},
    {.campo = "INDIRIZZO", .titolo = "Indirizzo", .larghezzaPagina = 160, .larghezzaElenco = 170},
    {.campo = "CITTA", .titolo = "Città", .larghezzaPagina = 105, .larghezzaElenco = 110},
    {.campo = "PROVINCIA", .titolo = "Prov", .larghezzaPagina = 42, .larghezzaElenco = 42},
    {.campo = "CAP", .titolo = "Cap", .larghezzaPagina = 56, .larghezzaElenco = 56},
    {.campo = "PIVA", .titolo = "Partita Iva", .larghezzaPagina = 100, .larghezzaElenco = 0},
    {.campo = "CFISCALE", .titolo = "Codice Fiscale", .larghezzaPagina = 150, .larghezzaElenco = 0},
    {.campo = "TEL1", .titolo = "Telefono 1", .larghezzaPagina = 105, .larghezzaElenco = 108},
    {.campo = "FAX", .titolo = "Fax", .larghezzaPagina = 105, .larghezzaElenco = 108},
    {.campo = "EMAIL", .titolo = "E-Mail", .larghezzaPagina = 155, .larghezzaElenco = 160},
    {.campo = "WEB", .titolo = "Web", .larghezzaPagina = 135, .larghezzaElenco = 140},
};

// Only Prezzo uses the Money kind; every other column in both tables keeps the default Text kind.
const ColonnaGriglia kColonneArticoli[] = {
    {.campo = "CODICE", .titolo = "Codice", .larghezzaPagina = 140, .larghezzaElenco = 130},
    {.campo = "DESCRIZIONE", .titolo = "Descrizione", .larghezzaPagina = 520, .larghezzaElenco = 420},
    {.campo = "PREZZO",
     .titolo = "Prezzo",
     .larghezzaPagina = 120,
     .larghezzaElenco = 110,
     .tipo = Colonna::Kind::Money},
};

// The two lists grow together, so the nth width always belongs to the nth kept column. For
// example, customers in Vista::Elenco give 9 columns and 9 widths, starting with 200 for Ragione
// Sociale.
void mostraColonne(ui::DBGrid& griglia, db::Dataset& dati, std::span<const ColonnaGriglia> colonne,
                   Vista vista)
{
    QList<Colonna> scelte;
    QList<int> larghezze;
    for (const ColonnaGriglia& c : colonne) {
        const int larghezza = vista == Vista::Pagina ? c.larghezzaPagina : c.larghezzaElenco;
        if (larghezza == 0)
            continue;
        scelte << Colonna(QString::fromUtf8(c.campo), QString::fromUtf8(c.titolo), c.tipo);
        larghezze << larghezza;
    }
    // The columns are set first and the widths second, in the order of the kept columns.
    griglia.setDataset(dati, scelte);
    griglia.setColumnWidths(larghezze);
}

Ricerca creaRicerca(const QString& nomeGruppo, const QString& nomeCasella, const QString& suggerimento,
                    Vista vista)
{
    Ricerca r;
    r.gruppo = new QGroupBox(QStringLiteral("Cerca"));
    r.gruppo->setObjectName(nomeGruppo);
    // The layout is installed on the group box, so the line edit added to it becomes a child of
    // the box.
    auto* riga = new QHBoxLayout(r.gruppo);
    r.casella = new QLineEdit;
    r.casella->setObjectName(nomeCasella);
    r.casella->setAccessibleName(QStringLiteral("Cerca"));
    r.casella->setPlaceholderText(suggerimento);
    r.casella->setClearButtonEnabled(true);
    // Only the list view tints the box's base colour pale yellow; the page view keeps the normal
    // palette.
    if (vista == Vista::Elenco) {
        QPalette giallo = r.casella->palette();
        giallo.setColor(QPalette::Base, QColor(255, 255, 196));
        r.casella->setPalette(giallo);
    }
    riga->addWidget(r.casella);
    return r;
}

} // namespace

void colonneClienti(ui::DBGrid& griglia, db::Dataset& clienti, Vista vista)
{
    mostraColonne(griglia, clienti, kColonneClienti, vista);
}

void colonneArticoli(ui::DBGrid& griglia, db::Dataset& articoli, Vista vista)
{
    mostraColonne(griglia, articoli, kColonneArticoli, vista);
}

Ricerca ricercaClienti(const QString& nomeGruppo, Vista vista)
{
    Ricerca r = creaRicerca(nomeGruppo, QStringLiteral("ECercaClienti"),
                            QStringLiteral("Ragione sociale, partita IVA o codice fiscale"), vista);
    // Only the customers' box gets these tighter margins; the articles' box keeps the layout's
    // default margins.
    r.gruppo->layout()->setContentsMargins(8, 4, 8, 6);
    return r;
}

Ricerca ricercaArticoli(const QString& nomeGruppo, Vista vista)
{
    return creaRicerca(nomeGruppo, QStringLiteral("ECercaArticoli"), QStringLiteral("Codice o descrizione"),
                       vista);
}

db::Dataset::Options opzioniDataset()
{
    db::Dataset::Options o;
    o.autoCommit = true;
    o.emptyAsNull = true;
    // Filter dates use the same format as TDM::formatoData.
    o.filterDateFormat = TDM::formatoData();
    return o;
}

// Each step keeps the window of the current parent, so the result is the window of the outermost
// ancestor. A null widget, or one with no parent, returns null.
QWidget* finestraPrincipale(QWidget* w)
{
    QWidget* principale = nullptr;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        principale = p->window();
    return principale;
}

} // namespace Anagrafiche
