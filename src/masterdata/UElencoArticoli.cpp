/*
 * Shows the article list on a transaction and dataset of its own over TARTICOLI, kept apart from
 * the data module's shared TArticoli, and lets the user search it, create, change and delete
 * articles, and hand one to the caller. creaControlli builds and wires the controls once, and
 * preparaElenco must run before the window is shown so the dataset is open and the callback is
 * kept. Every button runs through ui::guard. After a create, change or delete the list is read
 * again and stands on the article involved. The grid layout is restored when the window is shown
 * and stored once when it closes.
 */
#include "masterdata/UElencoArticoli.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "db/SqlLiteral.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

#include "masterdata/Anagrafiche.h"
#include "masterdata/UArticolo.h"

namespace {

// Key column for every locate and ID read in this file.
const QString kCampoId = QStringLiteral("ID");

// Commits the running work, if any, then starts afresh, so what follows runs in a new transaction;
// a transaction that is not active is only started.
void riavvia(db::Transaction& transazione)
{
    if (transazione.isActive())
        transazione.commit();
    transazione.start();
}

// Looks the article up among all shared rows, also those the main page's search hides; the shared
// cursor ends on it when the search lets it be seen, as a plain locate would leave it.
bool inArchivioCondiviso(db::Dataset& condiviso, const QVariant& id)
{
    if (!condiviso.isFiltered())
        return condiviso.locate(kCampoId, id);
    condiviso.setFiltered(false);
    const bool trovato = condiviso.locate(kCampoId, id);
    condiviso.setFiltered(true);
    // Switching the filter back on can move the cursor, so the lookup is repeated; on a hidden row
    // it fails and the cursor stays where the filter left it.
    if (trovato)
        condiviso.locate(kCampoId, id);
    return trovato;
}

} // namespace

// Section of the layout file used by both showEvent and closeEvent.
const QString TFELencoArticoli::SezioneLayout = QStringLiteral("dbgridelencoarticoli");

// m_TArticoli is built on m_TSArticoli, so the transaction must be declared, and so constructed,
// before the dataset.
TFELencoArticoli::TFELencoArticoli(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_TSArticoli(dm.Database),
      m_TArticoli(m_TSArticoli, QStringLiteral("SELECT * FROM TARTICOLI"), QStringLiteral("TARTICOLI"),
                  Anagrafiche::opzioniDataset())
{
    setObjectName(QStringLiteral("FElencoArticoli"));
    // The window frees itself on close, so it must be created with new and not used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Elenco Articoli"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setModal(true);
    creaControlli();
    resize(780, 500);
}

TFELencoArticoli::~TFELencoArticoli() = default;

void TFELencoArticoli::creaControlli()
{
    BNuovoArticolo =
        ui::commandButton(QStringLiteral("BNuovoArticolo"), QStringLiteral("Nuovo"), QString(), 96);
    BModificaArticolo =
        ui::commandButton(QStringLiteral("BModificaArticolo"), QStringLiteral("Modifica"), QString(), 96);
    BEliminaArticolo =
        ui::commandButton(QStringLiteral("BEliminaArticolo"), QStringLiteral("Elimina"), QString(), 96);
    BSeleziona = ui::commandButton(QStringLiteral("BSeleziona"), QStringLiteral("Seleziona"), QString(), 96);
    // Enter in the grid or in the search box has no action of its own: it presses "Seleziona".
    BSeleziona->setDefault(true);

    const Anagrafiche::Ricerca cerca =
        Anagrafiche::ricercaArticoli(QStringLiteral("GBCerca"), Anagrafiche::Vista::Elenco);
    ECercaArticoli = cerca.casella;

    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {BNuovoArticolo, BModificaArticolo, BEliminaArticolo, BSeleziona})
        barra->addWidget(b);
    barra->addStretch(1);

    DBGArticoli = new ui::DBGrid(m_dialogs);
    DBGArticoli->setObjectName(QStringLiteral("DBGArticoli"));
    DBGArticoli->setCaption(QStringLiteral("Elenco Articoli"));
    Anagrafiche::colonneArticoli(*DBGArticoli, m_TArticoli, Anagrafiche::Vista::Elenco);
    // Multi-selection is on, but the buttons act only on the current row.
    DBGArticoli->setMultiSelection(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(cerca.gruppo);
    v->addWidget(DBGArticoli, 1);

    setTabOrder(ECercaArticoli, DBGArticoli);
    setTabOrder(DBGArticoli, BNuovoArticolo);

    connect(BNuovoArticolo, &QPushButton::clicked, this, [this] { BNuovoArticoloClick(); });
    connect(BModificaArticolo, &QPushButton::clicked, this, [this] { BModificaArticoloClick(); });
    connect(BEliminaArticolo, &QPushButton::clicked, this, [this] { BEliminaArticoloClick(); });
    connect(BSeleziona, &QPushButton::clicked, this, [this] { BSelezionaClick(); });
    connect(DBGArticoli, &QAbstractItemView::doubleClicked, this, [this] { BSelezionaClick(); });
    // The filter is applied on each keystroke, and a failing filter is reported by the guard
    // instead of escaping the signal.
    connect(ECercaArticoli, &QLineEdit::textChanged, this, [this](const QString& testo) {
        ui::guard(m_dialogs, [&] { CercaArticoli(m_TArticoli, testo); });
    });
}

void TFELencoArticoli::preparaElenco(AggiungiArticolo aggiungi)
{
    // The callback is kept even if opening the dataset then throws.
    m_aggiungi = std::move(aggiungi);
    m_TSArticoli.ensureActive();
    m_TArticoli.open();
}

void TFELencoArticoli::ApriElenco(AggiungiArticolo aggiungi)
{
    try {
        preparaElenco(std::move(aggiungi));
    } catch (...) {
        deleteLater();
        throw;
    }
    exec();
}

void TFELencoArticoli::CercaArticoli(db::Dataset& articoli, const QString& testo)
{
    // Only blanks means the whole list, with the filter off.
    if (testo.trimmed().isEmpty()) {
        articoli.setFiltered(false);
        return;
    }
    // The text as typed, blanks included, between percent signs.
    const QString p = db::SqlLiteral::quote(QLatin1Char('%') + testo + QLatin1Char('%'));
    // Typing " ab" searches for "% ab%", so the leading blank must match too.
    articoli.setFilter(QStringLiteral("DESCRIZIONE LIKE ") + p + QStringLiteral(" OR CODICE LIKE ") + p);
    articoli.setFiltered(true);
}

QString TFELencoArticoli::fileLayout() const
{
    return m_dm.cartellaProgramma() + QStringLiteral("/dbgrid");
}

void TFELencoArticoli::ricaricaElenco(const QVariant& id)
{
    // Closing and opening reads the rows again. The locate runs only for a valid ID; when that
    // article is gone, the cursor stays where the reopening left it.
    m_TArticoli.close();
    m_TArticoli.open();
    m_TArticoli.refresh();
    if (id.isValid())
        m_TArticoli.locate(kCampoId, id);
}

void TFELencoArticoli::BNuovoArticoloClick()
{
    // mostraScheda is passed through; when it is empty, the edit window runs its own modal loop.
    ui::guard(m_dialogs, [this] {
        const TFArticolo::Esito esito =
            TFArticolo::Apri(m_dm, m_dialogs, this, TFArticolo::Modo::Nuovo, QVariant(), mostraScheda);
        // Every row fetched with the last one current, so the main page shows the new article.
        riavvia(m_dm.TSArticoli);
        db::Dataset& condiviso = m_dm.TArticoli;
        condiviso.close();
        condiviso.open();
        // first() then last() fetches every row and leaves the last one current before the
        // refresh.
        condiviso.first();
        condiviso.last();
        condiviso.refresh();
        // The list's own transaction is restarted before its rows are read again.
        riavvia(m_TSArticoli);
        // The new article is the one the user will most likely pick next.
        ricaricaElenco(esito.salvato);
    });
}

void TFELencoArticoli::BModificaArticoloClick()
{
    ui::guard(m_dialogs, [this] {
        // A negative index means there is no current row, for example an empty list.
        if (m_TArticoli.recordIndex() < 0)
            return;
        const QVariant id = m_TArticoli.value(kCampoId);
        const TFArticolo::Esito esito =
            TFArticolo::Apri(m_dm, m_dialogs, this, TFArticolo::Modo::Modifica, id, mostraScheda);
        // If the edit window did not open, the list is left as it was.
        if (!esito.aperta)
            return;
        ricaricaElenco(id);
    });
}

void TFELencoArticoli::BEliminaArticoloClick()
{
    ui::guard(m_dialogs, [this] {
        if (m_TArticoli.recordIndex() < 0)
            return;
        const QVariant id = m_TArticoli.value(kCampoId);
        // If the article is no longer among the shared rows, the delete stops without a question.
        // As a side effect, the shared cursor moves onto the article.
        if (!inArchivioCondiviso(m_dm.TArticoli, id))
            return;
        const QString domanda = QStringLiteral("Eliminare l'articolo selezionato \"") +
                                m_TArticoli.value(QStringLiteral("DESCRIZIONE")).toString() +
                                QStringLiteral("\"?");
        // The row is removed from the list's own dataset. The list is read again even after "No";
        // after a removal, the locate simply finds nothing.
        if (m_dialogs.ask(domanda) == ui::Dialogs::Answer::Yes)
            m_TArticoli.remove();
        ricaricaElenco(id);
    });
}

void TFELencoArticoli::BSelezionaClick()
{
    ui::guard(m_dialogs, [this] {
        // Without a current row or a callback, "Seleziona" only closes the window. A null price is
        // passed as 0.0.
        if (m_TArticoli.recordIndex() >= 0 && m_aggiungi) {
            const QVariant prezzo = m_TArticoli.value(QStringLiteral("PREZZO"));
            m_aggiungi(m_TArticoli.value(kCampoId), m_TArticoli.value(QStringLiteral("CODICE")).toString(),
                       m_TArticoli.value(QStringLiteral("DESCRIZIONE")).toString(),
                       prezzo.isNull() ? 0.0 : prezzo.toDouble());
        }
        close();
    });
}

void TFELencoArticoli::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows the system sends, such as a restore from minimised, are skipped; only shows made by
    // the program centre the window, restore the layout and focus the search.
    if (event->spontaneous())
        return;
    if (QWidget* principale = Anagrafiche::finestraPrincipale(this))
        move(principale->frameGeometry().center() - rect().center());
    ui::guard(m_dialogs, [this] { DBGArticoli->restoreLayout(fileLayout(), SezioneLayout); });
    ECercaArticoli->setFocus();
}

void TFELencoArticoli::closeEvent(QCloseEvent* event)
{
    // closeEvent can come more than once, through reject and "Seleziona", so m_chiuso lets the
    // layout be stored only once.
    if (!m_chiuso) {
        m_chiuso = true;
        ui::guard(m_dialogs, [this] { DBGArticoli->storeLayout(fileLayout(), SezioneLayout); });
    }
    event->accept();
    // The result is always Rejected; the chosen article reaches the caller only through the
    // callback.
    done(QDialog::Rejected);
}

void TFELencoArticoli::reject()
{
    // Escape closes through closeEvent, which keeps the grid's layout.
    close();
}
