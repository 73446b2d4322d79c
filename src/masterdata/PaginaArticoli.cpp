/*
 * Builds the main window's article page: a bar of command buttons with the article search group,
 * above a grid bound to the data module's shared TArticoli. Each button leads to its BxxxClick
 * method, which runs its work through ui::guard with the page's dialogs. The edit commands open
 * TFArticolo with an empty id and act on TArticoli as it stands. The search box filters that same
 * dataset through TFELencoArticoli::CercaArticoli, so the grid always shows what the search
 * leaves.
 */
#include "masterdata/PaginaArticoli.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Controls.h"
#include "ui/CsvExport.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

#include "masterdata/Anagrafiche.h"
#include "masterdata/UArticolo.h"
#include "masterdata/UElencoArticoli.h"

// The settings section under which the main window restores and stores DBGArticoli's layout.
const QString PaginaArticoli::SezioneLayout = QStringLiteral("dbgridarticoli");

PaginaArticoli::PaginaArticoli(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TabSheet3"));

    // The icons come with the main window's pictures.
    BNuovoArticolo = ui::commandButton(QStringLiteral("BNuovoArticolo"), QStringLiteral("Nuovo"),
                                       QStringLiteral(":/icons/nuovo.svg"), 96);
    BModificaArticolo = ui::commandButton(QStringLiteral("BModificaArticolo"), QStringLiteral("Modifica"),
                                          QStringLiteral(":/icons/modifica.svg"), 96);
    BEliminaArticolo = ui::commandButton(QStringLiteral("BEliminaArticolo"), QStringLiteral("Elimina"),
                                         QStringLiteral(":/icons/elimina.svg"), 96);
    BStampaArticoli = ui::commandButton(QStringLiteral("BStampaArticoli"), QStringLiteral("Stampa"),
                                        QStringLiteral(":/icons/stampa.svg"), 96);
    BEsportaCsvArticoli = ui::csvExportButton(QStringLiteral("BEsportaCsvArticoli"));

    // The group and the box come without a parent; adding the group to the bar's layout, which
    // ends up on this page, gives them one.
    const Anagrafiche::Ricerca cerca =
        Anagrafiche::ricercaArticoli(QStringLiteral("GBCercaArticoli"), Anagrafiche::Vista::Pagina);
    ECercaArticoli = cerca.casella;

    auto* barra = new QHBoxLayout;
    for (QPushButton* b :
         {BNuovoArticolo, BModificaArticolo, BEliminaArticolo, BStampaArticoli, BEsportaCsvArticoli})
        barra->addWidget(b);

    DBGArticoli = new ui::DBGrid(m_dialogs);
    DBGArticoli->setObjectName(QStringLiteral("DBGArticoli"));
    DBGArticoli->setCaption(QStringLiteral("Servizi/Articoli"));
    // The Pagina widths differ from those of the list window, which calls the same function with
    // Vista::Elenco.
    Anagrafiche::colonneArticoli(*DBGArticoli, m_dm.TArticoli, Anagrafiche::Vista::Pagina);

    // The commands and the search share one bar, as on the customers page.
    barra->addSpacing(12);
    // Stretch factor 1 gives the search group all the spare width of the bar, so the buttons keep
    // their own size.
    barra->addWidget(cerca.gruppo, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(DBGArticoli, 1);

    // Tab from the search box goes straight to the grid instead of back to the buttons.
    setTabOrder(ECercaArticoli, DBGArticoli);

    connect(BNuovoArticolo, &QPushButton::clicked, this, [this] { BNuovoArticoloClick(); });
    connect(BModificaArticolo, &QPushButton::clicked, this, [this] { BModificaArticoloClick(); });
    connect(BEliminaArticolo, &QPushButton::clicked, this, [this] { BEliminaArticoloClick(); });
    connect(BStampaArticoli, &QPushButton::clicked, this, [this] { BStampaArticoliClick(); });
    connect(BEsportaCsvArticoli, &QPushButton::clicked, this,
            [this] { ui::exportCsv(*DBGArticoli, m_dialogs, QStringLiteral("Articoli.csv")); });
    // Enter and a double click on a row open it.
    connect(DBGArticoli, &QAbstractItemView::activated, this, [this] { BModificaArticoloClick(); });
    // Each keystroke filters TArticoli again; the guard keeps a failing search from leaving the
    // signal handler.
    connect(ECercaArticoli, &QLineEdit::textChanged, this, [this](const QString& testo) {
        ui::guard(m_dialogs, [&] { TFELencoArticoli::CercaArticoli(m_dm.TArticoli, testo); });
    });
}

PaginaArticoli::~PaginaArticoli() = default;

void PaginaArticoli::TabSheet3Show()
{
    // Called by the main window each time the page is shown, so typing can start at once.
    ECercaArticoli->setFocus();
}

void PaginaArticoli::BNuovoArticoloClick()
{
    ui::guard(m_dialogs, [this] {
        // mostraScheda is passed as it stands; when empty, the window runs its modal loop.
        TFArticolo::Apri(m_dm, m_dialogs, window(), TFArticolo::Modo::Nuovo, QVariant(), mostraScheda);
    });
}

void PaginaArticoli::BModificaArticoloClick()
{
    ui::guard(m_dialogs, [this] {
        // A negative recordIndex means there is no current row, for example when the search left
        // none; then nothing opens.
        if (m_dm.TArticoli.recordIndex() < 0)
            return;
        TFArticolo::Apri(m_dm, m_dialogs, window(), TFArticolo::Modo::Modifica, QVariant(), mostraScheda);
    });
}

void PaginaArticoli::BEliminaArticoloClick()
{
    ui::guard(m_dialogs, [this] {
        db::Dataset& articoli = m_dm.TArticoli;
        if (articoli.recordIndex() < 0)
            return;
        // The question names the current row by its DESCRIZIONE.
        const QString domanda = QStringLiteral("Eliminare l'articolo selezionato \"") +
                                articoli.value(QStringLiteral("DESCRIZIONE")).toString() +
                                QStringLiteral("\"?");
        // Any answer but Yes leaves the article in place.
        if (m_dialogs.ask(domanda) == ui::Dialogs::Answer::Yes)
            articoli.remove();
    });
}

void PaginaArticoli::BStampaArticoliClick()
{
    // An unset stampa makes the button do nothing instead of calling an empty std::function.
    if (stampa)
        ui::guard(m_dialogs, stampa);
}
