/*
 * Implements the modal article window that edits one row of the shared TArticoli dataset in place.
 * Apri builds the window, prepara puts the dataset into insert or edit, and the window is then
 * shown while a FieldBinder ties the three boxes to the row's columns. Saving runs BSalvaClick,
 * then ui::saveOrReload, then Salva, which validates the boxes, checks the code with a query and
 * posts the row. The close event, the destructor and a failed locate all end in concludi, which
 * m_preparato lets run once: it cancels a pending record, turns the search filter back on and
 * stands on the article again.
 */
#include "masterdata/UArticolo.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/Transaction.h"
#include "ui/NumberText.h"
#include "ui/CloseRule.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/WindowKeys.h"

#include "app/UDM.h"

#include "masterdata/Anagrafiche.h"

namespace {

// The statement is kept exactly as the program has always sent it, odd letter case included.
const QString kVerificaCodice = QStringLiteral("SElECT CODICE from TARTICOLI where CODICE = ");

const QString kCampoId = QStringLiteral("ID");

// Makes a named box with a length limit; the captions derive their names from these object names.
QLineEdit* casella(const QString& nome, int lunghezza)
{
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setMaxLength(lunghezza);
    return e;
}

} // namespace

TFArticolo::TFArticolo(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FArticolo"));
    // Closing deletes the window, so Apri watches it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Servizio/Articolo"));
    setModal(true);
    creaControlli();
    // The captions promise these keys; the value being typed is committed first.
    auto* tasti = new ui::WindowKeys(this);
    tasti->add(Qt::Key_F9, [this] { BAnnullaClick(); });
    tasti->add(Qt::Key_F10, [this] { BSalvaClick(); });
    tasti->add(Qt::Key_Escape, [this] { close(); });
}

TFArticolo::~TFArticolo()
{
    // A window destroyed without closing (its parent went first) still settles its record.
    try {
        concludi();
    } catch (...) {
    }
}

void TFArticolo::creaControlli()
{
    ECodiceA = casella(QStringLiteral("ECodiceA"), 50);
    EDescrizioneA = casella(QStringLiteral("EDescrizioneA"), 500);
    EPrezzoA = casella(QStringLiteral("EPrezzoA"), 20);
    EPrezzoA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EPrezzoA->setFixedWidth(130);
    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla (F9)"), QString(), 110);
    BSalva = ui::commandButton(QStringLiteral("BSalva"), QStringLiteral("Salva (F10)"), QString(), 110);

    auto* campi = new QGridLayout;
    campi->setHorizontalSpacing(10);
    campi->setVerticalSpacing(8);
    int riga = 0;
    for (auto [testo, box] : {std::pair{QStringLiteral("Codice"), ECodiceA},
                              std::pair{QStringLiteral("Descrizione"), EDescrizioneA},
                              std::pair{QStringLiteral("Prezzo"), EPrezzoA}}) {
        auto* etichetta = new QLabel(testo);
        // The caption's name swaps the leading letter for "L", e.g. "ECodiceA" becomes "LCodiceA".
        etichetta->setObjectName(QStringLiteral("L") + box->objectName().mid(1));
        etichetta->setBuddy(box);
        etichetta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        campi->addWidget(etichetta, riga, 0);
        if (box == EPrezzoA)
            campi->addWidget(box, riga, 1, Qt::AlignLeft);
        else
            campi->addWidget(box, riga, 1);
        ++riga;
    }
    campi->setColumnStretch(1, 1);

    auto* comandi = new QHBoxLayout;
    comandi->addStretch(1);
    comandi->addWidget(BAnnulla);
    comandi->addWidget(BSalva);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->setSpacing(14);
    v->addLayout(campi);
    v->addStretch(1);
    v->addLayout(comandi);

    setTabOrder(ECodiceA, EDescrizioneA);
    setTabOrder(EDescrizioneA, EPrezzoA);
    setTabOrder(EPrezzoA, BSalva);
    setTabOrder(BSalva, BAnnulla);

    m_binder = new ui::FieldBinder(m_dm.TArticoli, m_dialogs, this);
    m_binder->bind(ECodiceA, QStringLiteral("CODICE"));
    m_binder->bind(EDescrizioneA, QStringLiteral("DESCRIZIONE"));
    // Money makes the binder treat PREZZO as a currency amount.
    m_binder->bind(EPrezzoA, QStringLiteral("PREZZO"), ui::FieldBinder::Kind::Money);

    for (QLineEdit* box : {ECodiceA, EDescrizioneA, EPrezzoA})
        connect(box, &QLineEdit::textEdited, this, [this] { m_invariato = false; });
    connect(BSalva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
    connect(BAnnulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });

    // The width is fixed at 520 and the height follows the layout.
    setFixedSize(520, sizeHint().height());
}

bool TFArticolo::prepara(Modo modo, const QVariant& id)
{
    db::Dataset& articoli = m_dm.TArticoli;
    QVariant chiave = id;
    if (modo == Modo::Modifica && !chiave.isValid()) {
        // With no current row in Modifica nothing has been touched yet, so returning false needs
        // no cleanup.
        if (articoli.recordIndex() < 0)
            return false;
        chiave = articoli.value(kCampoId);
    }

    // The search of the main page may hide the article: the window works on all rows, and turning the
    // filter off moves the cursor, so the row is found again by its key before anything is edited.
    m_idArticolo = articoli.recordIndex() >= 0 ? articoli.value(kCampoId) : QVariant();
    // Set before the filter changes, so a concludi after any later step puts the filter back.
    m_preparato = true;
    if (articoli.isFiltered()) {
        m_filtroSospeso = true;
        articoli.setFiltered(false);
    }

    m_modo = modo;
    if (modo == Modo::Nuovo) {
        articoli.append();
        articoli.setValue(QStringLiteral("IVA"), 20);
        articoli.setValue(QStringLiteral("PREZZO"), 0.0);
        setWindowTitle(QStringLiteral("Nuovo Articolo"));
        // An empty initial code, although Salva checks a new article's code in any case.
        m_codiceIniziale.clear();
    } else {
        if (!articoli.locate(kCampoId, chiave)) {
            // Restores the filter and the previous row before reporting that the article is gone.
            concludi();
            return false;
        }
        m_idArticolo = chiave;
        articoli.edit();
        setWindowTitle(QStringLiteral("Modifica Articolo - ") +
                       articoli.value(QStringLiteral("DESCRIZIONE")).toString());
        m_codiceIniziale = articoli.value(QStringLiteral("CODICE")).toString();
    }
    m_binder->refresh();
    // Set after the refresh, which fills the boxes without counting as user edits.
    m_invariato = true;
    m_chiusuraConsentita = false;
    return true;
}

TFArticolo::Esito TFArticolo::Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, Modo modo,
                                   const QVariant& id, const std::function<void(TFArticolo&)>& mostra)
{
    Esito esito;
    QPointer<TFArticolo> scheda = new TFArticolo(dm, dialogs, parent);
    // The lambda holds a reference to the local esito, which is why the connection is removed
    // before returning if the window still exists.
    const auto collegamento = connect(scheda, &TFArticolo::salvato, scheda,
                                      [&esito](const QVariant& chiave) { esito.salvato = chiave; });
    bool pronto = false;
    try {
        pronto = scheda->prepara(modo, id);
    } catch (...) {
        // The destructor runs concludi, undoing whatever prepara had already changed.
        delete scheda;
        throw;
    }
    if (!pronto) {
        delete scheda;
        return esito;
    }
    esito.aperta = true;
    if (mostra)
        mostra(*scheda);
    else
        scheda->exec();
    // When the window survives the call (mostra did not close it), later saves must not write to
    // the returned esito.
    if (scheda)
        disconnect(collegamento);
    return esito;
}

bool TFArticolo::prezzoValido() const
{
    const QString testo = EPrezzoA->text().trimmed();
    if (testo.isEmpty())
        return true;
    bool ok = false;
    // The Italian reading comes first, so "12,50" passes; text neither locale reads, such as
    // "abc", fails.
    QLocale(QLocale::Italian, QLocale::Italy).toDouble(testo, &ok);
    if (!ok)
        QLocale::c().toDouble(testo, &ok);
    return ok;
}

bool TFArticolo::Salva()
{
    // 1. and 2. A box holding only blanks counts as empty.
    if (ECodiceA->text().trimmed().isEmpty()) {
        m_dialogs.info(QStringLiteral("Immettere il codice!"));
        ECodiceA->setFocus();
        return false;
    }
    if (EDescrizioneA->text().trimmed().isEmpty()) {
        m_dialogs.info(QStringLiteral("Immettere la descrizione!"));
        EDescrizioneA->setFocus();
        return false;
    }

    // 3. The code as typed, blanks and letter case included, is compared by the database; an edited
    // article keeping its own code is not compared with itself.
    const QString codice = ECodiceA->text();
    // The comparison is exact, so changing only the letter case, e.g. "abc" to "ABC", still runs
    // the query.
    if (m_modo == Modo::Nuovo || codice != m_codiceIniziale) {
        m_dm.TSDatabase.ensureActive();
        // quote turns the typed code into an SQL literal appended to the statement.
        db::Query verifica(m_dm.TSDatabase, kVerificaCodice + db::SqlLiteral::quote(codice));
        verifica.exec();
        if (verifica.next()) {
            m_dialogs.info(QStringLiteral("Attenzione codice articolo già utilizzato"));
            ECodiceA->setFocus();
            return false;
        }
    }

    // A price the box could not read would otherwise be saved as the last number it held.
    if (!prezzoValido()) {
        m_dialogs.error(ui::notANumberMessage(EPrezzoA->text()));
        EPrezzoA->setFocus();
        return false;
    }

    // 4. Written and committed at once.
    m_dm.TArticoli.post();
    // Read after the post, so the signal and Esito carry the key the stored row holds.
    m_idArticolo = m_dm.TArticoli.value(kCampoId);
    emit salvato(m_idArticolo);
    return true;
}

void TFArticolo::BSalvaClick()
{
    // Set before saving: the close that follows success, or one after a refused save, then reports
    // no pending change to puoChiudere.
    m_invariato = true;
    const bool salvato = ui::saveOrReload(
        m_dialogs,
        QStringLiteral("L'articolo è stato modificato da un'altra postazione dopo che è stato aperto qui, e "
                       "non è stato salvato.\nRicaricarlo com'è ora nell'archivio? Le modifiche fatte in "
                       "questa finestra andranno perse."),
        [this] { return Salva(); }, [this] { ricaricaArticolo(); });
    if (salvato)
        close();
}

void TFArticolo::ricaricaArticolo()
{
    db::Dataset& articoli = m_dm.TArticoli;
    // The pending edit is dropped before the refresh reads the stored rows again.
    articoli.cancel();
    articoli.refresh();
    // An article another workstation deleted is gone from here too: the window has nothing left to show.
    if (!articoli.locate(kCampoId, m_idArticolo)) {
        m_dialogs.info(QStringLiteral("L'articolo non è più presente in archivio."));
        close();
        return;
    }
    articoli.edit();
    // The reloaded code becomes the one Salva compares against.
    m_codiceIniziale = articoli.value(QStringLiteral("CODICE")).toString();
    m_binder->refresh();
}

void TFArticolo::BAnnullaClick()
{
    // With the flag set, closing asks nothing and concludi then cancels the record.
    m_invariato = true;
    close();
}

bool TFArticolo::puoChiudere()
{
    // No discard action is given: closeEvent calls concludi after this returns, and concludi
    // cancels whatever remains pending.
    return ui::mayClose(
        m_dialogs, !m_invariato,
        QStringLiteral("Sono state effettuate delle modifiche sulla scheda dell'articolo, salvare "
                       "le modifiche apportate?"),
        [this] { return Salva(); }, {});
}

void TFArticolo::concludi()
{
    if (!m_preparato)
        return;
    m_preparato = false;
    ui::guard(m_dialogs, [this] {
        db::Dataset& articoli = m_dm.TArticoli;
        if (!articoli.isOpen())
            return;
        // After a successful post the dataset is no longer in insert or edit, so the saved row is
        // left alone.
        if (articoli.state() == db::Dataset::State::Insert || articoli.state() == db::Dataset::State::Edit)
            articoli.cancel();
        if (m_filtroSospeso) {
            m_filtroSospeso = false;
            articoli.setFiltered(true);
        }
        // Back on the article the window worked on, when the filter lets it be seen.
        if (m_idArticolo.isValid())
            articoli.locate(kCampoId, m_idArticolo);
    });
}

void TFArticolo::closeEvent(QCloseEvent* event)
{
    // Once closing has been allowed, later close events skip the question.
    if (!m_chiusuraConsentita && !puoChiudere()) {
        event->ignore();
        return;
    }
    m_chiusuraConsentita = true;
    concludi();
    event->accept();
    // Ends exec; WA_DeleteOnClose then deletes the window.
    done(QDialog::Accepted);
}

void TFArticolo::reject()
{
    // Escape closes the way the title bar's button does, asking first when something was typed.
    close();
}

void TFArticolo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asked for centres the window and sets focus, not one the system
    // sends, such as restoring it from minimised.
    if (event->spontaneous())
        return;
    if (QWidget* principale = Anagrafiche::finestraPrincipale(this))
        move(principale->frameGeometry().center() - rect().center());
    ECodiceA->setFocus();
}
