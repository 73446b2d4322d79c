#include "masterdata/UCliente.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QValidator>
#include <QVBoxLayout>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "ui/CloseRule.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/UpperCase.h"
#include "ui/WindowKeys.h"

#include "app/Colonne.h"
#include "app/UDM.h"

namespace {

// The duplicate check keeps the statement text the program has always run.
const QString kCercaCodiceFiscale = QStringLiteral("SElECT CFISCALE from TCLIENTI where CFISCALE = ");

constexpr int kLunghezzaNote = 1000;
// Inner margin of the two groups; the boxes outside them keep the same, so every column lines up.
constexpr int kMargine = 12;
constexpr int kBordo = 3;
constexpr int kSpaziatura = 8;

//! Turns every letter of a fiscal code into upper case as it is typed.
QLineEdit* casella(const QString& nome, int lunghezza)
{
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setMaxLength(lunghezza);
    return e;
}

QLabel* etichetta(const QString& testo, QWidget* compagno)
{
    auto* l = new QLabel(testo);
    l->setBuddy(compagno);
    // As wide as the longest caption, so the boxes of every group start at the same place.
    l->setFixedWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Codice destinatario")) + 8);
    return l;
}

} // namespace

TFCliente::TFCliente(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FCliente"));
    setWindowTitle(QStringLiteral("Cliente"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QPalette bianco = palette();
    bianco.setColor(QPalette::Window, Qt::white);
    setPalette(bianco);
    setAutoFillBackground(true);

    creaControlli();
    collegaDati();
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

TFCliente::~TFCliente()
{
    // A window that goes without having been closed must not leave the shared dataset half edited.
    if (m_chiusuraConsentita)
        return;
    try {
        annullaModifiche();
        ripristinaFiltro();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------------------
// Controls

void TFCliente::creaControlli()
{
    EDenominazione = casella(QStringLiteral("EDenominazione"), 250);
    ECF = casella(QStringLiteral("ECF"), 16);
    EPiva = casella(QStringLiteral("EPiva"), 11);
    for (QLineEdit* codice : {ECF, EPiva})
        codice->setValidator(new ui::UpperCaseValidator(codice));
    EIndirizzo = casella(QStringLiteral("EIndirizzo"), 250);
    ECitta = casella(QStringLiteral("ECitta"), 250);
    ECap = casella(QStringLiteral("ECap"), 5);
    EProvincia = casella(QStringLiteral("EProvincia"), 10);
    ETelefono1 = casella(QStringLiteral("ETelefono1"), 20);
    ETelefono2 = casella(QStringLiteral("ETelefono2"), 20);
    EFax = casella(QStringLiteral("EFax"), 20);
    EEmail = casella(QStringLiteral("EEmail"), 250);
    EWeb = casella(QStringLiteral("EWeb"), 500);
    ECodiceDestinatario = casella(QStringLiteral("ECodiceDestinatario"), 7);
    EPec = casella(QStringLiteral("EPec"), 250);
    ENazione = casella(QStringLiteral("ENazione"), 2);
    for (QLineEdit* codice : {ECodiceDestinatario, ENazione})
        codice->setValidator(new ui::UpperCaseValidator(codice));
    MNote = new QPlainTextEdit;
    MNote->setObjectName(QStringLiteral("MNote"));
    MNote->setTabChangesFocus(true);
    MNote->setFixedHeight(96);
    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla (F9)"), QString(), 110);
    BSalva = ui::commandButton(QStringLiteral("BSalva"), QStringLiteral("Salva (F10)"), QString(), 110);

    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(14, 14, 14, 12);
    principale->setSpacing(10);

    auto* anagrafica = new QGridLayout;
    anagrafica->setHorizontalSpacing(kSpaziatura);
    anagrafica->setContentsMargins(kMargine + kBordo, 0, kMargine + kBordo, 0);
    anagrafica->addWidget(etichetta(QStringLiteral("Denominazione"), EDenominazione), 0, 0);
    anagrafica->addWidget(EDenominazione, 0, 1, 1, 3);
    anagrafica->addWidget(etichetta(QStringLiteral("C. Fiscale"), ECF), 1, 0);
    anagrafica->addWidget(ECF, 1, 1);
    anagrafica->addWidget(etichetta(QStringLiteral("P. I.v.a."), EPiva), 1, 2);
    anagrafica->addWidget(EPiva, 1, 3);
    anagrafica->setColumnStretch(1, 3);
    anagrafica->setColumnStretch(3, 2);
    principale->addLayout(anagrafica);

    auto* indirizzo = new QGroupBox(QStringLiteral("Indirizzo"));
    indirizzo->setObjectName(QStringLiteral("GBIndirizzo"));
    auto* gi = new QGridLayout(indirizzo);
    gi->setHorizontalSpacing(kSpaziatura);
    gi->setContentsMargins(kMargine, 8, kMargine, 10);
    gi->addWidget(etichetta(QStringLiteral("Indirizzo"), EIndirizzo), 0, 0);
    gi->addWidget(EIndirizzo, 0, 1, 1, 3);
    gi->addWidget(etichetta(QStringLiteral("Città"), ECitta), 1, 0);
    gi->addWidget(ECitta, 1, 1, 1, 3);
    gi->addWidget(etichetta(QStringLiteral("CAP"), ECap), 2, 0);
    gi->addWidget(ECap, 2, 1);
    gi->addWidget(etichetta(QStringLiteral("Prov./Stato"), EProvincia), 2, 2);
    gi->addWidget(EProvincia, 2, 3);
    gi->setColumnStretch(1, 3);
    gi->setColumnStretch(3, 2);
    principale->addWidget(indirizzo);

    auto* contatti = new QGroupBox(QStringLiteral("Contatti"));
    contatti->setObjectName(QStringLiteral("GBContatti"));
    auto* gc = new QGridLayout(contatti);
    gc->setHorizontalSpacing(kSpaziatura);
    gc->setContentsMargins(kMargine, 8, kMargine, 10);
    gc->addWidget(etichetta(QStringLiteral("Telefono 1"), ETelefono1), 0, 0);
    gc->addWidget(ETelefono1, 0, 1);
    gc->addWidget(etichetta(QStringLiteral("Telefono 2"), ETelefono2), 0, 2);
    gc->addWidget(ETelefono2, 0, 3);
    gc->addWidget(etichetta(QStringLiteral("Fax"), EFax), 1, 0);
    gc->addWidget(EFax, 1, 1);
    gc->addWidget(etichetta(QStringLiteral("E-Mail"), EEmail), 2, 0);
    gc->addWidget(EEmail, 2, 1, 1, 3);
    gc->addWidget(etichetta(QStringLiteral("Web"), EWeb), 3, 0);
    gc->addWidget(EWeb, 3, 1, 1, 3);
    gc->setColumnStretch(1, 3);
    gc->setColumnStretch(3, 2);
    principale->addWidget(contatti);

    // Where the electronic invoice is delivered: the exchange system's recipient code, or the PEC address.
    auto* elettronica = new QGroupBox(QStringLiteral("Fattura elettronica"));
    elettronica->setObjectName(QStringLiteral("GBFatturaElettronica"));
    auto* ge = new QGridLayout(elettronica);
    ge->setHorizontalSpacing(kSpaziatura);
    ge->setContentsMargins(kMargine, 8, kMargine, 10);
    ge->addWidget(etichetta(QStringLiteral("Codice destinatario"), ECodiceDestinatario), 0, 0);
    ge->addWidget(ECodiceDestinatario, 0, 1);
    ge->addWidget(etichetta(QStringLiteral("Nazione"), ENazione), 0, 2);
    ge->addWidget(ENazione, 0, 3);
    ge->addWidget(etichetta(QStringLiteral("PEC"), EPec), 1, 0);
    ge->addWidget(EPec, 1, 1, 1, 3);
    ge->setColumnStretch(1, 3);
    ge->setColumnStretch(3, 2);
    principale->addWidget(elettronica);

    auto* note = new QGridLayout;
    note->setHorizontalSpacing(kSpaziatura);
    note->setContentsMargins(kMargine + kBordo, 0, kMargine + kBordo, 0);
    auto* etichettaNote = etichetta(QStringLiteral("Note"), MNote);
    etichettaNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->addWidget(etichettaNote, 0, 0);
    note->addWidget(MNote, 0, 1);
    principale->addLayout(note);

    auto* comandi = new QHBoxLayout;
    comandi->addStretch(1);
    comandi->addWidget(BAnnulla);
    comandi->addWidget(BSalva);
    principale->addLayout(comandi);

    const QList<QWidget*> ordine = {
        EDenominazione,      ECF,        EPiva,      EIndirizzo, ECitta,   ECap,
        EProvincia,          ETelefono1, ETelefono2, EFax,       EEmail,   EWeb,
        ECodiceDestinatario, ENazione,   EPec,       MNote,      BAnnulla, BSalva};
    for (int i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    // The window sees these keys before its controls do, with the value being typed committed first.
    auto* tasti = new ui::WindowKeys(this);
    tasti->add(Qt::Key_F10, [this] { BSalva->click(); });
    tasti->add(Qt::Key_F9, [this] { BAnnulla->click(); });
    tasti->add(Qt::Key_Escape, [this] { close(); });

    connect(BSalva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
    connect(BAnnulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });
}

void TFCliente::collegaDati()
{
    // Connected before the binder, so the notes never reach the row longer than their column.
    connect(MNote, &QPlainTextEdit::textChanged, this, [this] { limitaNote(); });

    m_binder = new ui::FieldBinder(m_dm.TClienti, m_dialogs, this);
    const QList<QPair<QLineEdit*, QString>> campi = {
        {EDenominazione, QStringLiteral("RAGIONE_SOCIALE")},
        {ECF, QStringLiteral("CFISCALE")},
        {EPiva, QStringLiteral("PIVA")},
        {EIndirizzo, QStringLiteral("INDIRIZZO")},
        {ECitta, QStringLiteral("CITTA")},
        {ECap, QStringLiteral("CAP")},
        {EProvincia, QStringLiteral("PROVINCIA")},
        {ETelefono1, QStringLiteral("TEL1")},
        {ETelefono2, QStringLiteral("TEL2")},
        {EFax, QStringLiteral("FAX")},
        {EEmail, QStringLiteral("EMAIL")},
        {EWeb, QStringLiteral("WEB")},
        {ECodiceDestinatario, Colonne::TCLIENTI::CODICE_DESTINATARIO},
        {ENazione, Colonne::TCLIENTI::NAZIONE},
        {EPec, Colonne::TCLIENTI::PEC},
    };
    for (const auto& [casella, campo] : campi)
        m_binder->bind(casella, campo);
    m_binder->bind(MNote, QStringLiteral("NOTE"));
    connect(m_binder, &ui::FieldBinder::userChanged, this, [this] { m_invariato = false; });
}

void TFCliente::limitaNote()
{
    const int eccesso = int(MNote->toPlainText().size()) - kLunghezzaNote;
    if (eccesso <= 0)
        return;
    // What was just typed or pasted goes, so the text the user had stays as it was.
    QTextCursor cursore = MNote->textCursor();
    const int fine =
        cursore.position() >= eccesso ? cursore.position() : MNote->document()->characterCount() - 1;
    cursore.setPosition(fine - eccesso);
    cursore.setPosition(fine, QTextCursor::KeepAnchor);
    cursore.removeSelectedText();
    MNote->setTextCursor(cursore);
}

// ---------------------------------------------------------------------------------------------------------
// Opening

std::optional<QVariant> TFCliente::Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, Modo modo,
                                        const QVariant& id)
{
    QPointer<TFCliente> finestra = new TFCliente(dm, dialogs, parent);
    std::optional<QVariant> salvato;
    connect(finestra, &TFCliente::clienteSalvato, finestra,
            [&salvato](const QVariant& chi) { salvato = chi; });
    bool pronta = false;
    ui::guard(dialogs, [&] {
        if (modo == Modo::Nuovo) {
            finestra->preparaNuovo();
            pronta = true;
        } else {
            pronta = finestra->preparaModifica(id);
        }
    });
    if (!pronta) {
        delete finestra;
        return std::nullopt;
    }
    // exec() deletes the window once it has closed.
    finestra->exec();
    return salvato;
}

void TFCliente::preparaNuovo()
{
    m_modo = Modo::Nuovo;
    m_id = QVariant();
    m_cfOriginale.clear();
    m_dm.TClienti.append();
    // A new customer is Italian unless the user says otherwise; the preset is no change of the user's.
    m_dm.TClienti.setValue(Colonne::TCLIENTI::NAZIONE, QStringLiteral("IT"));
    if (m_binder)
        m_binder->refresh();
    setWindowTitle(QStringLiteral("Nuovo Cliente"));
    m_invariato = true;
}

bool TFCliente::preparaModifica(const QVariant& id)
{
    db::Dataset& clienti = m_dm.TClienti;
    m_modo = Modo::Modifica;
    m_id = id;
    bool trovato = clienti.locate(QStringLiteral("ID"), id);
    if (!trovato && clienti.isFiltered()) {
        // A search on the main window's page may hide the customer; the search comes back on close.
        clienti.setFiltered(false);
        m_filtroSospeso = true;
        trovato = clienti.locate(QStringLiteral("ID"), id);
    }
    if (!trovato) {
        ripristinaFiltro();
        m_dialogs.info(QStringLiteral("Il cliente non è più presente in archivio."));
        return false;
    }
    clienti.edit();
    setWindowTitle(QStringLiteral("Modifica Cliente - ") +
                   clienti.value(QStringLiteral("RAGIONE_SOCIALE")).toString());
    m_cfOriginale = clienti.value(QStringLiteral("CFISCALE")).toString();
    m_invariato = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Saving and closing

bool TFCliente::SalvaCliente()
{
    // 1. The name is not trimmed: blanks alone are a name.
    if (EDenominazione->text().isEmpty()) {
        m_dialogs.info(QStringLiteral("Immettere la ragione sociale!"));
        EDenominazione->setFocus();
        return false;
    }
    // 2. Eleven characters are a company's numeric code, sixteen a person's.
    const qsizetype cf = ECF->text().size();
    if (cf >= 1 && cf <= 10) {
        m_dialogs.info(QStringLiteral("Il codice fiscale ha un lunghezza non valida"));
        ECF->setFocus();
        return false;
    }
    // 3. The box holds eleven characters at most, so only empty and complete pass.
    const qsizetype piva = EPiva->text().size();
    if (piva >= 1 && piva <= 10) {
        m_dialogs.info(QStringLiteral("La partita i.v.a. ha un lunghezza non valida"));
        EPiva->setFocus();
        return false;
    }
    // 4. A customer that keeps its own code is not its own duplicate.
    if (m_modo == Modo::Nuovo || ECF->text() != m_cfOriginale) {
        m_dm.TSDatabase.ensureActive();
        db::Query doppione(m_dm.TSDatabase, kCercaCodiceFiscale + db::SqlLiteral::quote(ECF->text()));
        doppione.exec();
        if (doppione.next() &&
            m_dialogs.ask(QStringLiteral("Esiste un cliente con lo stesso codice fiscale, continuare?")) !=
                ui::Dialogs::Answer::Yes) {
            ECF->setFocus();
            return false;
        }
    }
    // 5. Committed at once by the shared dataset.
    m_dm.TClienti.post();
    m_id = m_dm.TClienti.value(QStringLiteral("ID"));
    emit clienteSalvato(m_id);
    return true;
}

void TFCliente::BSalvaClick()
{
    // A refused save leaves the flag set, so closing afterwards discards the record without asking.
    m_invariato = true;
    const bool salvato = ui::saveOrReload(
        m_dialogs,
        QStringLiteral("Il cliente è stato modificato da un'altra postazione dopo che è stato aperto qui, e "
                       "non è stato salvato.\nRicaricarlo com'è ora nell'archivio? Le modifiche fatte in "
                       "questa finestra andranno perse."),
        [this] { return SalvaCliente(); }, [this] { ricaricaCliente(); });
    if (salvato)
        close();
}

void TFCliente::ricaricaCliente()
{
    m_dm.TClienti.cancel();
    m_dm.TClienti.refresh();
    // A customer another workstation deleted is gone from here too: the window has nothing left to show.
    if (!preparaModifica(m_id)) {
        close();
        return;
    }
    if (m_binder)
        m_binder->refresh();
}

void TFCliente::BAnnullaClick()
{
    m_invariato = true;
    close();
}

void TFCliente::annullaModifiche()
{
    // After a successful post the dataset is browsing and there is nothing left to cancel.
    m_dm.TClienti.cancel();
}

void TFCliente::ripristinaFiltro()
{
    if (!m_filtroSospeso)
        return;
    m_filtroSospeso = false;
    db::Dataset& clienti = m_dm.TClienti;
    clienti.setFiltered(true);
    // The grid stays on the customer when the search still shows it.
    if (m_id.isValid())
        clienti.locate(QStringLiteral("ID"), m_id);
}

bool TFCliente::puoChiudere()
{
    return ui::mayClose(
        m_dialogs, !m_invariato,
        QStringLiteral("Sono state effettuate delle modifiche sulla scheda cliente, salvare le "
                       "modifiche apportate?"),
        [this] { return SalvaCliente(); }, [this] { annullaModifiche(); });
}

void TFCliente::closeEvent(QCloseEvent* event)
{
    if (!m_chiusuraConsentita) {
        bool chiudi = false;
        ui::guard(m_dialogs, [&] { chiudi = puoChiudere(); });
        if (!chiudi) {
            event->ignore();
            return;
        }
        m_chiusuraConsentita = true;
        ui::guard(m_dialogs, [this] { ripristinaFiltro(); });
    }
    event->accept();
    done(QDialog::Accepted);
}

void TFCliente::reject()
{
    // Escape closes the window the way its close button does, asking first.
    close();
}
