/*
 * A settings panel that edits one lookup table of descriptions (the payment methods or the
 * numbering suffixes, as the two Descrizione factories describe them) and picks which entry is the
 * default. The grid shows the table through m_elenco. Aggiungi and Modifica put the dataset into
 * insert or edit and call entra, which shortens the grid and shows the edit row; Conferma, Annulla
 * or Escape end the entry through esci. After a change, riempiPredefiniti refills the default box
 * from separate queries. PredefinitoCambiato writes the chosen text, or NULL for the blank item,
 * into the settings dataset's field. m_inserimento is the state these steps check: while it is
 * set, the list buttons only refocus the edit box, and an application-wide event filter is
 * installed.
 */
#include "settings/ListaImpostazioni.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "db/DatasetModel.h"
#include "db/Query.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

namespace {

// %1 is the Descrizione's table name; the grid and the default box both list entries by
// description.
const QString kSelectElenco = QStringLiteral("SELECT ID, DESCRIZIONE FROM %1 ORDER BY DESCRIZIONE");
const QString kContaVoci = QStringLiteral("SELECT COUNT(ID) AS TOT FROM %1");
const QString kElencaVoci = QStringLiteral("SELECT DESCRIZIONE FROM %1 ORDER BY DESCRIZIONE");

const QString kDescrizione = QStringLiteral("DESCRIZIONE");

//! The grid at rest covers the edit box; shortened, it leaves room for it underneath.
constexpr int kAltezzaGriglia = 212;
// 212 - 174 - 4 leaves 34 pixels for the edit row, so the grid, the spacing and the row together
// keep the fixed height of the grid area, and nothing below it moves.
constexpr int kAltezzaGrigliaRidotta = 174;
constexpr int kSpaziatura = 4;

} // namespace

// Table, dataset and field names, captions and object names for the payment methods; lunghezza
// becomes the edit box's maximum length.
ListaImpostazioni::Descrizione ListaImpostazioni::pagamenti()
{
    Descrizione d;
    d.tabella = QStringLiteral("TPAGAMENTI");
    d.nomeDataset = QStringLiteral("TPagamenti");
    d.lunghezza = 250;
    d.titoloColonna = QStringLiteral("MODALITA' PAGAMENTO");
    d.nomeTesto = QStringLiteral("Modalità di pagamento");
    d.didascaliaPredefinito = QStringLiteral("Pagamento predefinito");
    d.campoPredefinito = QStringLiteral("MODPAGAMENTO");
    d.domandaElimina = QStringLiteral("Eliminare la modalità: ");
    d.griglia = QStringLiteral("DBGModPagamento");
    d.aggiungi = QStringLiteral("BAggiungiPagamento");
    d.modifica = QStringLiteral("BModificaPagamento");
    d.elimina = QStringLiteral("BEliminaPagamento");
    d.testo = QStringLiteral("EModPagamento");
    d.conferma = QStringLiteral("BConfermaPagamento");
    d.annulla = QStringLiteral("BAnnullaPagamento");
    d.predefinito = QStringLiteral("CBModPagamento");
    return d;
}

// The numbering suffixes, with the same fields as pagamenti() and entries of at most 10
// characters.
ListaImpostazioni::Descrizione ListaImpostazioni::suffissi()
{
    Descrizione d;
    d.tabella = QStringLiteral("TSUFFISSI");
    d.nomeDataset = QStringLiteral("TSuffissi");
    d.lunghezza = 10;
    d.titoloColonna = QStringLiteral("SUFFISSO NUMERAZIONE");
    d.nomeTesto = QStringLiteral("Suffisso");
    d.didascaliaPredefinito = QStringLiteral("Suffisso numerazione predefinito:");
    d.campoPredefinito = QStringLiteral("SUFFISSINUM");
    d.domandaElimina = QStringLiteral("Eliminare il suffisso: ");
    d.griglia = QStringLiteral("DBGSuffissi");
    d.aggiungi = QStringLiteral("BAggiungiNumerazione");
    d.modifica = QStringLiteral("BModificaNumerazione");
    d.elimina = QStringLiteral("BElimininaNumerazione");
    d.testo = QStringLiteral("ESuffissoNum");
    d.conferma = QStringLiteral("BConfermaSuffisso");
    d.annulla = QStringLiteral("BAnnullaSuffisso");
    d.predefinito = QStringLiteral("CBSuffissi");
    return d;
}

// m_elenco reads the whole table through its own transaction on the main database, ordered by
// description.
ListaImpostazioni::ListaImpostazioni(TDM& dm, ui::Dialogs& dialogs, db::Dataset& impostazioni,
                                     const Descrizione& descrizione, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_dialogs(dialogs), m_impostazioni(impostazioni), m_descrizione(descrizione),
      m_transazione(dm.Database),
      m_elenco(m_transazione, kSelectElenco.arg(descrizione.tabella), descrizione.tabella)
{
    // Every change is committed at once and an empty text stored as NULL: the dataset's defaults.
    m_elenco.setObjectName(descrizione.nomeDataset);
    creaControlli();
    // The edit box follows the current row's description, while browsing as well.
    connect(&m_elenco, &db::Dataset::currentChanged, this, &ListaImpostazioni::ElencoCurrentChanged);
}

ListaImpostazioni::~ListaImpostazioni()
{
    // The filter sits on the application, so it is removed whatever the entry state, before the
    // object goes.
    qApp->removeEventFilter(this);
    // The grid shows the list, which goes before the children would.
    delete DBGElenco;
}

void ListaImpostazioni::creaControlli()
{
    DBGElenco = new ui::DBGrid(m_dialogs);
    DBGElenco->setObjectName(m_descrizione.griglia);
    DBGElenco->setCaption(m_descrizione.titoloColonna);
    DBGElenco->setDataset(m_elenco, {db::DatasetModel::Column(kDescrizione, m_descrizione.titoloColonna)});
    // With no vertical scroll bar, the grid starts at the full height of the grid area.
    DBGElenco->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGElenco->setFixedHeight(kAltezzaGriglia);

    ETesto = new QLineEdit;
    ETesto->setObjectName(m_descrizione.testo);
    ETesto->setMaxLength(m_descrizione.lunghezza);
    ui::nameControl(ETesto, m_descrizione.nomeTesto);
    BConferma = ui::commandButton(m_descrizione.conferma, QStringLiteral("Conferma"));
    BAnnulla = ui::commandButton(m_descrizione.annulla, QStringLiteral("Annulla"));
    // The edit row sits under the shortened grid, inside the same fixed-height area.
    m_rigaTesto = new QWidget;
    m_rigaTesto->setFixedHeight(kAltezzaGriglia - kAltezzaGrigliaRidotta - kSpaziatura);
    auto* riga = new QHBoxLayout(m_rigaTesto);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(ETesto, 1);
    riga->addWidget(BConferma);
    riga->addWidget(BAnnulla);
    // Hidden rather than only covered, so that neither the keyboard nor a screen reader reaches it.
    m_rigaTesto->hide();

    auto* zonaGriglia = new QWidget;
    zonaGriglia->setFixedHeight(kAltezzaGriglia);
    auto* colonna = new QVBoxLayout(zonaGriglia);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(kSpaziatura);
    colonna->addWidget(DBGElenco);
    colonna->addWidget(m_rigaTesto);
    // The stretch takes up the space while the row is hidden.
    colonna->addStretch(1);

    BAggiungi = ui::commandButton(m_descrizione.aggiungi, QStringLiteral("Aggiungi"),
                                  QStringLiteral(":/icons/nuovo.svg"), 90);
    BModifica = ui::commandButton(m_descrizione.modifica, QStringLiteral("Modifica"),
                                  QStringLiteral(":/icons/modifica.svg"), 90);
    BElimina = ui::commandButton(m_descrizione.elimina, QStringLiteral("Elimina"),
                                 QStringLiteral(":/icons/elimina.svg"), 90);
    auto* pulsanti = new QVBoxLayout;
    pulsanti->addWidget(BAggiungi);
    pulsanti->addWidget(BModifica);
    pulsanti->addWidget(BElimina);
    pulsanti->addStretch(1);

    auto* sopra = new QHBoxLayout;
    sopra->addWidget(zonaGriglia, 1);
    sopra->addLayout(pulsanti);

    CBPredefinito = new QComboBox;
    CBPredefinito->setObjectName(m_descrizione.predefinito);
    CBPredefinito->setMinimumWidth(220);
    auto* predefinito = new QHBoxLayout;
    predefinito->addWidget(ui::captionLabel(m_descrizione.didascaliaPredefinito, CBPredefinito));
    predefinito->addWidget(CBPredefinito);
    predefinito->addStretch(1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(sopra);
    v->addLayout(predefinito);
    v->addStretch(1);

    // The hidden row's widgets are skipped by the focus chain until entra shows them.
    setTabOrder(DBGElenco, ETesto);
    setTabOrder(ETesto, BConferma);
    setTabOrder(BConferma, BAnnulla);
    setTabOrder(BAnnulla, BAggiungi);
    setTabOrder(BAggiungi, BModifica);
    setTabOrder(BModifica, BElimina);
    setTabOrder(BElimina, CBPredefinito);

    connect(BAggiungi, &QPushButton::clicked, this, &ListaImpostazioni::AggiungiClick);
    connect(BModifica, &QPushButton::clicked, this, &ListaImpostazioni::ModificaClick);
    connect(BElimina, &QPushButton::clicked, this, &ListaImpostazioni::EliminaClick);
    connect(BConferma, &QPushButton::clicked, this, &ListaImpostazioni::ConfermaClick);
    connect(BAnnulla, &QPushButton::clicked, this, &ListaImpostazioni::AnnullaClick);
    connect(ETesto, &QLineEdit::returnPressed, this, &ListaImpostazioni::ConfermaClick);
    // Mouse, keys and the accessibility bus all change the current entry.
    connect(CBPredefinito, &QComboBox::currentIndexChanged, this, &ListaImpostazioni::PredefinitoCambiato);
}

// ---------------------------------------------------------------------------------------------------------
// What the window calls

void ListaImpostazioni::apri()
{
    // The default box is filled from the stored setting, not from what it currently shows.
    m_elenco.open();
    riempiPredefiniti(false);
}

void ListaImpostazioni::riapri()
{
    // A pending entry is dropped, not saved, before the list closes.
    annullaInSospeso();
    m_elenco.close();
    // A fresh transaction, so that nothing read from the replaced file lingers.
    if (m_transazione.isActive())
        m_transazione.commit();
    m_elenco.open();
    riempiPredefiniti(false);
}

void ListaImpostazioni::salvaInSospeso()
{
    if (!m_inserimento)
        return;
    // Posts the open insert or edit as the dataset holds it, then leaves entry mode and refills
    // the box, keeping the user's current choice.
    m_elenco.post();
    esci();
    riempiPredefiniti(true);
}

void ListaImpostazioni::annullaInSospeso()
{
    if (!m_inserimento)
        return;
    m_elenco.cancel();
    esci();
}

// ---------------------------------------------------------------------------------------------------------
// Entering an entry

void ListaImpostazioni::entra()
{
    // The flag is set first, because voceInCorso, ConfermaClick and the event filter read it; the
    // edit box starts from the current row's description.
    m_inserimento = true;
    ETesto->setText(m_elenco.value(kDescrizione).toString());
    DBGElenco->setFixedHeight(kAltezzaGrigliaRidotta);
    DBGElenco->setEnabled(false);
    m_rigaTesto->show();
    ETesto->setFocus(Qt::OtherFocusReason);
    // Seen before the window's own keys, so that Escape drops the entry instead of closing the window.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void ListaImpostazioni::esci()
{
    m_inserimento = false;
    qApp->removeEventFilter(this);
    // Focus is read before the row is hidden, because hiding moves focus away from the row. Only a
    // focus that was in the row is handed to the grid.
    const bool focusNellaRiga = m_rigaTesto->isAncestorOf(QApplication::focusWidget());
    m_rigaTesto->hide();
    DBGElenco->setFixedHeight(kAltezzaGriglia);
    DBGElenco->setEnabled(true);
    if (focusNellaRiga)
        DBGElenco->setFocus(Qt::OtherFocusReason);
}

bool ListaImpostazioni::voceInCorso()
{
    // A second entry would post the first one half typed, so the list buttons leave it alone.
    if (m_inserimento)
        ETesto->setFocus(Qt::OtherFocusReason);
    return m_inserimento;
}

void ListaImpostazioni::AggiungiClick()
{
    ui::guard(m_dialogs, [this] {
        if (voceInCorso())
            return;
        // append puts the dataset in insert on a new row; entra then opens the edit row for it.
        m_elenco.append();
        entra();
    });
}

void ListaImpostazioni::ModificaClick()
{
    ui::guard(m_dialogs, [this] {
        if (voceInCorso())
            return;
        // An empty list has no row to edit.
        if (m_elenco.isEmpty())
            return;
        m_elenco.edit();
        entra();
    });
}

void ListaImpostazioni::ConfermaClick()
{
    // Return in the edit box also arrives here, so nothing happens outside entry mode.
    if (!m_inserimento)
        return;
    const bool fatto = ui::guard(m_dialogs, [this] {
        // setValue needs the dataset in insert or edit; a dataset in Browse is put in edit on its
        // current row.
        if (m_elenco.state() == db::Dataset::State::Browse)
            m_elenco.edit();
        m_elenco.setValue(kDescrizione, ETesto->text());
        // A post that throws skips esci, so m_inserimento stays set and the check after guard can
        // return focus to the entry.
        m_elenco.post();
        esci();
        riempiPredefiniti(true);
    });
    // A refused entry (a suffix that exists already) stays open to be corrected or dropped.
    if (!fatto && m_inserimento)
        ETesto->setFocus(Qt::OtherFocusReason);
}

void ListaImpostazioni::AnnullaClick()
{
    annullaInSospeso();
}

void ListaImpostazioni::EliminaClick()
{
    ui::guard(m_dialogs, [this] {
        if (voceInCorso())
            return;
        // An empty list has no row to delete.
        if (m_elenco.isEmpty())
            return;
        const QString domanda =
            m_descrizione.domandaElimina + m_elenco.value(kDescrizione).toString() + QStringLiteral("?");
        // Only a Yes removes the row; the box is refilled either way, keeping its current text.
        if (m_dialogs.ask(domanda) == ui::Dialogs::Answer::Yes)
            m_elenco.remove();
        riempiPredefiniti(true);
    });
}

void ListaImpostazioni::ElencoCurrentChanged()
{
    ETesto->setText(m_elenco.value(kDescrizione).toString());
}

// ---------------------------------------------------------------------------------------------------------
// The default

void ListaImpostazioni::riempiPredefiniti(bool mantieniScelta)
{
    // mantieniScelta keeps what the box shows across a list change; otherwise the choice comes
    // from the settings field, as when the panel opens.
    const QString scelta = mantieniScelta ? CBPredefinito->currentText()
                                          : m_impostazioni.value(m_descrizione.campoPredefinito).toString();
    // While m_riempiendo is set, the index changes caused by clear and addItem are not written
    // back to the settings.
    const QScopedValueRollback riempiendo(m_riempiendo, true);
    CBPredefinito->clear();
    m_dm.TSDatabase.ensureActive();
    const int voci = db::Query::scalar(m_dm.TSDatabase, kContaVoci.arg(m_descrizione.tabella)).toInt();
    // The blank first item stands for no default and is offered only when the table has entries.
    if (voci > 0)
        CBPredefinito->addItem(QString());
    db::Query elenco(m_dm.TSDatabase, kElencaVoci.arg(m_descrizione.tabella));
    elenco.exec();
    // At most voci rows are read, the count taken just before.
    for (int i = 0; i < voci && elenco.next(); ++i)
        CBPredefinito->addItem(elenco.value(0).toString());
    // A choice no longer listed makes findText return -1, which leaves the box with no selection;
    // the settings field is not touched because m_riempiendo is still set.
    CBPredefinito->setCurrentIndex(CBPredefinito->findText(scelta, Qt::MatchExactly));
}

void ListaImpostazioni::PredefinitoCambiato(int indice)
{
    // Index -1 comes from clearing the box or from a missing choice and is never stored.
    if (m_riempiendo || indice < 0)
        return;
    ui::guard(m_dialogs, [this, indice] {
        const QString testo = CBPredefinito->itemText(indice);
        // The blank item clears the default to NULL.
        m_impostazioni.setValue(m_descrizione.campoPredefinito,
                                testo.isEmpty() ? QVariant() : QVariant(testo));
    });
}

// ---------------------------------------------------------------------------------------------------------
// Events

bool ListaImpostazioni::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    // Only key presses and shortcut overrides aimed at the edit box during an entry are examined;
    // all other events pass on.
    if (!m_inserimento || watched != ETesto || (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    const auto* tasto = static_cast<QKeyEvent*>(event);
    // Escape with any modifier other than the keypad one passes on.
    if (tasto->key() != Qt::Key_Escape || (tasto->modifiers() & ~Qt::KeypadModifier))
        return QWidget::eventFilter(watched, event);
    // Escape in the edit box drops the entry being typed and leaves the window open.
    if (tipo == QEvent::ShortcutOverride)
        event->accept();
    else
        AnnullaClick();
    // Both events are consumed. Accepting the shortcut override keeps a window shortcut from
    // taking Escape, and the key press that follows drops the entry.
    return true;
}
