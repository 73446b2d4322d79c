/*
 * Edits one document of any kind in a modal dialog: its header row in TFATTURE and its lines in
 * TDETTFATTURE. preparaDocumento opens the datasets and either appends a new row under a fresh key
 * with the next number of its series, or puts the stored row in edit. collegaDati then binds the
 * controls and the lines grid. Edits set the shared StatoEditore's Modificato, BRicalcolaClick
 * writes the totals computed by Ricalcola, and SalvaDocumento validates, checks the numbering and
 * writes row and lines in one transaction on m_TSTFatture. Printing, e-mail, generation and XML
 * export all save first, and closing asks through puoChiudere.
 */
#include "documents/UFattura.h"

#include <algorithm>
#include <stdexcept>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/MailClient.h"
#include "db/DatasetModel.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "report/PreviewDialog.h"
#include "ui/CloseRule.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"
#include "ui/DigitsOnly.h"
#include "ui/EllipsisDelegate.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/LookupDelegate.h"
#include "ui/NumberDelegate.h"
#include "ui/WindowKeys.h"

#include "app/ElencoAggiornamenti.h"
#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "fatturapa/EsportaFattura.h"
#include "printing/ReportDocumento.h"
#include "printing/VariabiliDocumento.h"

#include "documents/DatiTotali.h"
#include "documents/ErroreConversione.h"
#include "documents/Numerazione.h"
#include "documents/NuovoRnd.h"
#include "documents/StatoEditore.h"
#include "documents/Totali.h"
#include "documents/TotaliDocumento.h"
#include "documents/UGenera.h"

namespace {

using Kind = ui::FieldBinder::Kind;

// Asked when the save meets a Conflict on a document already in the archive; the answer Yes
// reloads it through RicaricaDocumento.
const QString kModificatoAltrove = QStringLiteral(
    "Il documento è stato modificato da un'altra postazione dopo che è stato aperto qui, e non è stato "
    "salvato.\nRicaricarlo com'è ora nell'archivio? Le modifiche fatte in questa finestra andranno perse.");
using Colonna = db::DatasetModel::Column;

// Positions of the grid columns built in collegaDati, in the same order; the computed amount is
// the fifth column, index 4, and has no constant.
constexpr int kColonnaCodice = 0;
constexpr int kColonnaDescrizione = 1;
constexpr int kColonnaQuantita = 2;
constexpr int kColonnaPrezzo = 3;

db::Dataset::Options opzioniDocumento()
{
    db::Dataset::Options o;
    // The row and its lines are written together by the save, in one transaction.
    o.autoCommit = false;
    // The lines take emptyAsNull and the document row does not; apriEsistente also turns a NULL
    // suffix or payment method into the empty text.
    o.emptyAsNull = false;
    return o;
}

db::Dataset::Options opzioniRighe()
{
    db::Dataset::Options o;
    o.autoCommit = false;
    o.emptyAsNull = true;
    return o;
}

// Customers and articles are only read in this window, so their datasets commit on their own and
// never join the document's save.
db::Dataset::Options soloLettura()
{
    db::Dataset::Options o;
    o.autoCommit = true;
    return o;
}

// An editable list gets NoInsert after its items are added, so text the user types never becomes a
// new entry of the list.
QComboBox* lista(const QString& nome, const QStringList& voci, bool modificabile)
{
    auto* c = new QComboBox;
    c->setObjectName(nome);
    if (modificabile)
        ui::makeEditable(c);
    c->addItems(voci);
    if (modificabile)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit* importo(const QString& nome)
{
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(88);
    return e;
}

// Built and returned, not thrown: callers throw it with the text the date box shows, so the
// message quotes what the user typed.
std::runtime_error dataNonValida(const QString& testo)
{
    return std::runtime_error(QStringLiteral("'%1' non è una data valida.").arg(testo).toStdString());
}

// NULL counts as unchecked, and any nonzero integer counts as checked.
bool spuntato(const QVariant& v)
{
    return !v.isNull() && v.toInt() != 0;
}

//! The natures of an operation without VAT that the electronic invoice accepts today (the codes the
//! exchange system retired in 2021 are left out), each with the short description the list shows.
const QList<QPair<QString, QString>>& nature()
{
    // Built once on the first call. Its order is the order in which CBNatura lists the natures
    // after the empty entry.
    static const QList<QPair<QString, QString>> elenco = {
        {QStringLiteral("N1"), QStringLiteral("Escluse ex art. 15")},
        {QStringLiteral("N2.1"), QStringLiteral("Non soggette - artt. da 7 a 7-septies")},
        {QStringLiteral("N2.2"), QStringLiteral("Non soggette - altri casi")},
        {QStringLiteral("N3.1"), QStringLiteral("Non imponibili - esportazioni")},
        {QStringLiteral("N3.2"), QStringLiteral("Non imponibili - cessioni intracomunitarie")},
        {QStringLiteral("N3.3"), QStringLiteral("Non imponibili - cessioni verso San Marino")},
        {QStringLiteral("N3.4"), QStringLiteral("Non imponibili - assimilate alle esportazioni")},
        {QStringLiteral("N3.5"), QStringLiteral("Non imponibili - dichiarazioni d'intento")},
        {QStringLiteral("N3.6"), QStringLiteral("Non imponibili - altre operazioni")},
        {QStringLiteral("N4"), QStringLiteral("Esenti")},
        {QStringLiteral("N5"), QStringLiteral("Regime del margine / IVA non esposta")},
        {QStringLiteral("N6.1"), QStringLiteral("Inversione contabile - rottami")},
        {QStringLiteral("N6.2"), QStringLiteral("Inversione contabile - oro e argento")},
        {QStringLiteral("N6.3"), QStringLiteral("Inversione contabile - subappalto edile")},
        {QStringLiteral("N6.4"), QStringLiteral("Inversione contabile - cessione di fabbricati")},
        {QStringLiteral("N6.5"), QStringLiteral("Inversione contabile - telefoni cellulari")},
        {QStringLiteral("N6.6"), QStringLiteral("Inversione contabile - prodotti elettronici")},
        {QStringLiteral("N6.7"), QStringLiteral("Inversione contabile - comparto edile")},
        {QStringLiteral("N6.8"), QStringLiteral("Inversione contabile - settore energetico")},
        {QStringLiteral("N6.9"), QStringLiteral("Inversione contabile - altri casi")},
        {QStringLiteral("N7"), QStringLiteral("IVA assolta in altro stato UE")},
    };
    return elenco;
}

//! The stamp duty is due on a document without VAT above this amount (€ 77,47).
const Currency kSogliaBollo = Currency::fromRaw(774700);

//! The folder of the last "Esporta XML", kept for the run: every export of a session usually goes to
//! the same place.
QString& ultimaCartellaXml()
{
    // Empty until the first folder is chosen; while it is empty scegliCartellaXml proposes the
    // user's documents folder.
    static QString cartella;
    return cartella;
}

} // namespace

// Row and lines share m_TSTFatture so that one commit writes both. Customers are read through
// dm.TSDatabase and articles through their own m_TSArticoli. Nothing is opened here: the :RND and
// :RNDFT parameters are set, and the datasets opened, by preparaDocumento.
TFFattura::TFFattura(TDM& dm, ui::Dialogs& dialogs, StatoEditore& stato, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_stato(stato), m_TSTFatture(dm.Database),
      m_TFatture(m_TSTFatture, QStringLiteral("SELECT * FROM TFATTURE WHERE RND = :RND"),
                 QStringLiteral("TFATTURE"), opzioniDocumento()),
      m_TDettArticoli(
          m_TSTFatture,
          QStringLiteral("SELECT ID, ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, "
                         "IMPORTO_NETTO FROM TDETTFATTURE WHERE RND_FATTURA = :RNDFT"),
          QStringLiteral("TDETTFATTURE"), opzioniRighe()),
      m_TClienti(
          dm.TSDatabase,
          QStringLiteral("SELECT ID, RAGIONE_SOCIALE, INDIRIZZO, CITTA, PROVINCIA, CAP, PIVA, CFISCALE, FAX, "
                         "TEL1, TEL2, EMAIL, WEB, NOTE FROM TCLIENTI ORDER BY RAGIONE_SOCIALE"),
          QStringLiteral("TCLIENTI"), soloLettura()),
      m_TSArticoli(dm.Database),
      m_TArticoli(
          m_TSArticoli,
          QStringLiteral("SELECT ID, CODICE, DESCRIZIONE, IVA, PREZZO FROM TARTICOLI ORDER BY CODICE"),
          QStringLiteral("TARTICOLI"), soloLettura())
{
    setObjectName(QStringLiteral("FFattura"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // lkp_codice is the article code shown in the grid and CLC_IMPORTO the line amount; both are
    // computed for each record by calcolaRiga.
    m_TDettArticoli.addCalculatedField(QStringLiteral("lkp_codice"));
    m_TDettArticoli.addCalculatedField(QStringLiteral("CLC_IMPORTO"));
    m_TDettArticoli.onCalcFields = [this](db::Dataset::Record& r) { calcolaRiga(r); };
    // Any reload or row change of the articles invalidates the code cache, and calcolaRiga
    // rebuilds it the next time it needs a code.
    const auto articoliCambiati = [this] { m_codiciArticoliLetti = false; };
    connect(&m_TArticoli, &db::Dataset::reloaded, this, articoliCambiati);
    connect(&m_TArticoli, &db::Dataset::rowChanged, this, articoliCambiati);
    connect(&m_TArticoli, &db::Dataset::rowInserted, this, articoliCambiati);
    connect(&m_TArticoli, &db::Dataset::rowRemoved, this, articoliCambiati);
    // Each new line, from the grid or from the buttons, gets its defaults and its link to the
    // document through nuovaRiga.
    m_TDettArticoli.onNewRecord = [this](db::Dataset::Record& r) { nuovaRiga(r); };

    // By default the generate window runs modally; a caller can replace this to drive it another
    // way.
    apriGenera = [](TFGenera& finestra) { finestra.exec(); };

    creaControlli();
    setFixedSize(777, 561);
}

TFFattura::~TFFattura()
{
    // The controls write into the datasets as they lose the focus: they go first, while the datasets live.
    hide();
    // The filter is removed before the grid goes, so eventFilter is not called for a widget being
    // destroyed.
    DBGArticoli->removeEventFilter(this);
    // The binder is deleted before the controls it watches.
    delete m_binder;
    m_binder = nullptr;
    const QList<QWidget*> figli = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(figli);
}

// ---------------------------------------------------------------------------------------------------------
// Controls

void TFFattura::creaControlli()
{
    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(8, 8, 8, 8);
    principale->setSpacing(6);
    principale->addWidget(creaIntestazione());

    PCDocumento = new QTabWidget;
    PCDocumento->setObjectName(QStringLiteral("PCDocumento"));
    PCDocumento->addTab(creaRighe(), QStringLiteral("Righe Documento"));
    auto* paginaNote = new QWidget;
    paginaNote->setObjectName(QStringLiteral("TSNote"));
    auto* layoutNote = new QVBoxLayout(paginaNote);
    MNote = new QPlainTextEdit;
    MNote->setObjectName(QStringLiteral("MNote"));
    MNote->setAccessibleName(QStringLiteral("Note"));
    layoutNote->addWidget(MNote);
    PCDocumento->addTab(paginaNote, QStringLiteral("Note"));
    principale->addWidget(PCDocumento, 1);

    principale->addWidget(creaPannelloInferiore());

    // The window sees these keys before its controls do, with the value being typed committed first.
    auto* tasti = new ui::WindowKeys(this);
    // Each function key goes to scorciatoia; Escape closes with the same question as the close
    // button.
    for (const int tasto :
         {int(Qt::Key_F5), int(Qt::Key_F9), int(Qt::Key_F10), int(Qt::Key_F11), int(Qt::Key_F12)})
        tasti->add(tasto, [this, tasto] { scorciatoia(tasto); });
    tasti->add(Qt::Key_Escape, [this] { close(); });

    // Consecutive pairs are chained, so Tab runs number, suffix, date, customer, list button,
    // paid, payment and then the tabs.
    const QList<QWidget*> ordine = {ENumero, CBSuffisso, EData,          CBIntestario,
                                    BElenco, CBSaldato,  CBModPagamento, PCDocumento};
    for (int i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

QWidget* TFFattura::creaIntestazione()
{
    auto* box = new QWidget;
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);

    ENumero = new QLineEdit;
    ENumero->setObjectName(QStringLiteral("ENumero"));
    ENumero->setMaximumWidth(90);
    ENumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A pick-only list: riempiSuffissi fills it and CBSuffissoChange applies a choice.
    CBSuffisso = lista(QStringLiteral("CBSuffisso"), {}, false);
    ui::nameControl(CBSuffisso, QStringLiteral("Suffisso"));
    CBSuffisso->setMinimumWidth(80);
    EData = new ui::DateEdit;
    EData->setObjectName(QStringLiteral("EData"));
    EData->setMaximumWidth(100);
    CBSaldato = new QCheckBox(QStringLiteral("Saldato"));
    CBSaldato->setObjectName(QStringLiteral("CBSaldato"));

    CBIntestario = new QComboBox;
    CBIntestario->setObjectName(QStringLiteral("CBIntestario"));
    ui::makeEditable(CBIntestario);
    CBIntestario->setInsertPolicy(QComboBox::NoInsert);
    CBIntestario->setMinimumWidth(320);
    BElenco = ui::commandButton(QStringLiteral("BElenco"), QStringLiteral("Elenco"));
    CBModPagamento = lista(QStringLiteral("CBModPagamento"), {}, true);
    CBModPagamento->setMinimumWidth(200);

    g->addWidget(ui::captionLabel(QStringLiteral("Numero:"), ENumero), 0, 0);
    auto* numero = new QHBoxLayout;
    numero->addWidget(ENumero);
    numero->addWidget(CBSuffisso);
    numero->addSpacing(16);
    numero->addWidget(ui::captionLabel(QStringLiteral("Data:"), EData));
    numero->addWidget(EData);
    numero->addStretch(1);
    numero->addWidget(CBSaldato);
    g->addLayout(numero, 0, 1, 1, 3);

    g->addWidget(ui::captionLabel(QStringLiteral("Intestatario:"), CBIntestario), 1, 0);
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(CBIntestario, 1);
    cliente->addWidget(BElenco);
    g->addLayout(cliente, 1, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("Mod. Pagamento:"), CBModPagamento), 1, 2);
    g->addWidget(CBModPagamento, 1, 3);
    g->setColumnStretch(1, 1);

    connect(BElenco, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BElencoClick(); }); });
    // textActivated comes only from the user's choice, so the setCurrentIndex in riempiSuffissi
    // does not propose a new number.
    connect(CBSuffisso, &QComboBox::textActivated, this,
            [this](const QString& t) { ui::guard(m_dialogs, [&] { CBSuffissoChange(t); }); });
    return box;
}

QWidget* TFFattura::creaRighe()
{
    TSRighe = new QWidget;
    TSRighe->setObjectName(QStringLiteral("TSRighe"));
    auto* v = new QVBoxLayout(TSRighe);
    v->setContentsMargins(4, 4, 4, 4);

    DBGArticoli = new ui::DBGrid(m_dialogs, TSRighe);
    DBGArticoli->setObjectName(QStringLiteral("DBGArticoli"));
    DBGArticoli->setAccessibleName(QStringLiteral("Righe Documento"));
    v->addWidget(DBGArticoli, 1);

    auto* pulsanti = new QHBoxLayout;
    BAggiungiRiga = ui::commandButton(QStringLiteral("BAggiungiRiga"), QStringLiteral("Aggiungi Riga"));
    BEliminaRiga = ui::commandButton(QStringLiteral("BEliminaRiga"), QStringLiteral("Elimina Riga"));
    BServizi = ui::commandButton(QStringLiteral("BServizi"), QStringLiteral("Servizi/Articoli"));
    pulsanti->addWidget(BAggiungiRiga);
    pulsanti->addWidget(BEliminaRiga);
    pulsanti->addStretch(1);
    pulsanti->addWidget(BServizi);
    v->addLayout(pulsanti);

    // The room for a long description, over the grid.
    PDescrizione = new QGroupBox(QStringLiteral("DESCRIZIONE"), TSRighe);
    PDescrizione->setObjectName(QStringLiteral("PDescrizione"));
    PDescrizione->setAutoFillBackground(true);
    PDescrizione->setGeometry(50, 10, 553, 200);
    auto* pv = new QVBoxLayout(PDescrizione);
    MDescrizione = new QPlainTextEdit;
    MDescrizione->setObjectName(QStringLiteral("MDescrizione"));
    MDescrizione->setAccessibleName(QStringLiteral("DESCRIZIONE"));
    BConferma = ui::commandButton(QStringLiteral("BConferma"), QStringLiteral("Conferma"));
    pv->addWidget(MDescrizione, 1);
    pv->addWidget(BConferma, 0, Qt::AlignRight);
    PDescrizione->hide();

    connect(BAggiungiRiga, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BAggiungiRigaClick(); }); });
    connect(BEliminaRiga, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEliminaRigaClick(); }); });
    connect(BServizi, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BServiziClick(); }); });
    connect(BConferma, &QPushButton::clicked, this, [this] { BConfermaClick(); });
    // The visibility check lets BDescrizioneClick fill the box before showing it without writing
    // back. The equality check keeps an unchanged text from firing fieldChanged, which would mark
    // the document modified.
    connect(MDescrizione, &QPlainTextEdit::textChanged, this, [this] {
        if (!PDescrizione->isVisible() || m_TDettArticoli.recordIndex() < 0)
            return;
        const QString testo = MDescrizione->toPlainText();
        if (m_TDettArticoli.value(QStringLiteral("DESCRIZIONE")).toString() != testo)
            ui::guard(m_dialogs, [&] { m_TDettArticoli.setValue(QStringLiteral("DESCRIZIONE"), testo); });
    });
    return TSRighe;
}

QWidget* TFFattura::creaPannelloInferiore()
{
    auto* pannello = new QWidget;
    auto* h = new QHBoxLayout(pannello);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);

    // Tax options.
    auto* opzioni = new QGroupBox;
    auto* g = new QGridLayout(opzioni);
    g->setVerticalSpacing(3);
    CBRivalsa = new QCheckBox(QStringLiteral("Rivalsa %"));
    CBRivalsa->setObjectName(QStringLiteral("CBRivalsa"));
    // The rate lists hold common values but are editable, so any other rate can be typed.
    CBRivalsaPerc = lista(QStringLiteral("CBRivalsaPerc"), {"2", "4"}, true);

    CBImpostaPerc = lista(QStringLiteral("CBImpostaPerc"), {"22", "21", "20", "10", "4", "Esente"}, true);
    // Digits only; "Esente" comes from the list.
    ui::acceptDigitsOnly(CBImpostaPerc, true);
    CBSpeseAnticipate = new QCheckBox(QStringLiteral("Spese anticipate esenti IVA"));
    CBSpeseAnticipate->setObjectName(QStringLiteral("CBSpeseAnticipate"));
    CBLeggeEsenzione =
        lista(QStringLiteral("CBLeggeEsenzione"),
              {"Art. 10 D.p.r. 633/72", "Art. 15 D.p.r. 633/72", "Art. 74 D.p.r. 633/72"}, true);
    ui::nameControl(CBLeggeEsenzione, QStringLiteral("Riferimento di legge"));
    // A pick-only list that shows code and description and stores the code alone.
    CBNatura = lista(QStringLiteral("CBNatura"), {}, false);
    CBNatura->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBNatura->setMinimumContentsLength(12);
    CBNatura->view()->setMinimumWidth(330);
    CBNatura->setEnabled(false);
    auto* etichettaNatura = ui::captionLabel(QStringLiteral("Natura IVA"), CBNatura);
    CBRitenuta = new QCheckBox(QStringLiteral("Ritenuta d'acconto %"));
    CBRitenuta->setObjectName(QStringLiteral("CBRitenuta"));
    CBRitenutaPerc = lista(QStringLiteral("CBRitenutaPerc"), {"4", "10", "20", "23"}, true);

    CBRitenutaSul = lista(QStringLiteral("CBRitenutaSul"), {"50", "75", "100"}, true);
    CBTrattenuta = new QCheckBox(QStringLiteral("Enasarco %"));
    CBTrattenuta->setObjectName(QStringLiteral("CBTrattenuta"));
    CBTrattenutaPerc = lista(QStringLiteral("CBTrattenutaPerc"), {"6,75", "9,19", "13,50"}, true);

    CBTrattenutaSul = lista(QStringLiteral("CBTrattenutaSul"), {"50", "75", "100"}, true);
    CBPrezziNetti = new QCheckBox(QStringLiteral("Inserimento prezzi netti"));
    CBPrezziNetti->setObjectName(QStringLiteral("CBPrezziNetti"));
    CBBolloVirtuale = new QCheckBox(QStringLiteral("Bollo virtuale"));
    CBBolloVirtuale->setObjectName(QStringLiteral("CBBolloVirtuale"));
    for (QComboBox* c :
         {CBRivalsaPerc, CBImpostaPerc, CBRitenutaPerc, CBRitenutaSul, CBTrattenutaPerc, CBTrattenutaSul})
        c->setFixedWidth(54);
    // The VAT box also holds "Esente", which must show whole.
    CBImpostaPerc->setFixedWidth(
        std::max(54, CBImpostaPerc->fontMetrics().horizontalAdvance(QStringLiteral("Esente")) + 40));

    auto* sulRitenuta = ui::captionLabel(QStringLiteral("sul %"), CBRitenutaSul);
    auto* sulTrattenuta = ui::captionLabel(QStringLiteral("sul %"), CBTrattenutaSul);
    // Called once the boxes exist; impostaDidascalie calls it again after the settings rename the
    // check boxes.
    nominaAliquote();
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->addWidget(CBRivalsa, 0, 0);
    g->addWidget(CBRivalsaPerc, 0, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("Imposta (IVA) %"), CBImpostaPerc), 1, 0);
    // Over the next column too, so its width leaves the other rows' columns as they are.
    g->addWidget(CBImpostaPerc, 1, 1, 1, 2, Qt::AlignLeft);
    g->addWidget(CBSpeseAnticipate, 2, 0, 1, 4);
    g->addWidget(CBLeggeEsenzione, 3, 0, 1, 4);
    auto* natura = new QHBoxLayout;
    natura->addWidget(etichettaNatura);
    natura->addWidget(CBNatura, 1);
    g->addLayout(natura, 4, 0, 1, 4);
    g->addWidget(CBRitenuta, 5, 0);
    g->addWidget(CBRitenutaPerc, 5, 1);
    g->addWidget(sulRitenuta, 5, 2);
    g->addWidget(CBRitenutaSul, 5, 3);
    g->addWidget(CBTrattenuta, 6, 0);
    g->addWidget(CBTrattenutaPerc, 6, 1);
    g->addWidget(sulTrattenuta, 6, 2);
    g->addWidget(CBTrattenutaSul, 6, 3);
    auto* opzioniFinali = new QHBoxLayout;
    opzioniFinali->addWidget(CBPrezziNetti);
    opzioniFinali->addStretch(1);
    opzioniFinali->addWidget(CBBolloVirtuale);
    g->addLayout(opzioniFinali, 7, 0, 1, 4);
    g->setColumnStretch(0, 1);
    h->addWidget(opzioni, 1);

    // Totals.
    auto* totali = new QGroupBox;
    auto* t = new QGridLayout(totali);
    t->setContentsMargins(6, 4, 6, 4);
    t->setVerticalSpacing(2);
    EImponibile = importo(QStringLiteral("EImponibile"));
    ERivalsa = importo(QStringLiteral("ERivalsa"));
    EImposta = importo(QStringLiteral("EImposta"));
    ESpeseAnticipate = importo(QStringLiteral("ESpeseAnticipate"));
    ERitenuta = importo(QStringLiteral("ERitenuta"));
    ETrattenuta = importo(QStringLiteral("ETrattenuta"));
    ETotale = importo(QStringLiteral("ETotale"));
    EImportoNetto = importo(QStringLiteral("EImportoNetto"));
    const QList<QPair<QString, QLineEdit*>> righe = {
        {QStringLiteral("Imponibile"), EImponibile},
        {QStringLiteral("Rivalsa"), ERivalsa},
        {QStringLiteral("IVA"), EImposta},
        {QStringLiteral("Spese anticipate"), ESpeseAnticipate},
        {QStringLiteral("Ritenuta d'acconto"), ERitenuta},
        {QStringLiteral("Enasarco"), ETrattenuta},
        {QStringLiteral("Totale (Imponibile,IVA,Spese)"), ETotale},
        {QStringLiteral("Importo Netto"), EImportoNetto},
    };
    for (int i = 0; i < righe.size(); ++i) {
        auto* l = ui::captionLabel(righe[i].first, righe[i].second);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The last two rows, the total and the net amount, are in bold for both caption and value.
        if (i >= 6) {
            QFont grassetto = l->font();
            grassetto.setBold(true);
            l->setFont(grassetto);
            righe[i].second->setFont(grassetto);
        }
        t->addWidget(l, i, 0);
        t->addWidget(righe[i].second, i, 1);
    }
    h->addWidget(totali);

    // Commands.
    auto* comandi = new QVBoxLayout;
    BGenera = ui::commandButton(QStringLiteral("BGenera"), QStringLiteral("Genera"));
    BEsportaXml = ui::commandButton(QStringLiteral("BEsportaXml"), QStringLiteral("Esporta XML"));
    BInviaEmail = ui::commandButton(QStringLiteral("BInviaEmail"), QStringLiteral("Invia E-Mail (F11)"));
    BStampa = ui::commandButton(QStringLiteral("BStampa"), QStringLiteral("Stampa (F12)"));
    BRicalcola = ui::commandButton(QStringLiteral("BRicalcola"), QStringLiteral("Ricalcola (F5)"));
    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla (F9)"));
    BSalva = ui::commandButton(QStringLiteral("BSalva"), QStringLiteral("Salva (F10)"));
    comandi->setSpacing(4);
    for (QPushButton* b : {BGenera, BEsportaXml, BInviaEmail, BStampa, BRicalcola, BAnnulla, BSalva}) {
        b->setMinimumWidth(122);
        comandi->addWidget(b);
    }
    comandi->addStretch(1);
    h->addLayout(comandi);

    // Save, cancel, print and e-mail are not wrapped here because their handlers call ui::guard
    // themselves.
    connect(BRicalcola, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BRicalcolaClick(); }); });
    connect(BSalva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
    connect(BAnnulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });
    connect(BStampa, &QPushButton::clicked, this, [this] { BStampaClick(); });
    connect(BInviaEmail, &QPushButton::clicked, this, [this] { BInviaEmailClick(); });
    connect(BGenera, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BGeneraClick(); }); });
    connect(BEsportaXml, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEsportaXmlClick(); }); });
    // toggled also fires when preparaDocumento unchecks the box, which resets the price column
    // with m_prezziNetti.
    connect(CBPrezziNetti, &QCheckBox::toggled, this, [this] { CBPrezziNettiClick(); });
    return pannello;
}

// ---------------------------------------------------------------------------------------------------------
// Data

void TFFattura::collegaDati()
{
    // Created only once the document row is open, so each control can show its field at the first
    // refresh.
    m_binder = new ui::FieldBinder(m_TFatture, m_dialogs, this);
    m_binder->bind(ENumero, QStringLiteral("NUMERO"), Kind::Integer);
    m_binder->bind(EData, QStringLiteral("DATA"));
    // Each customer's ID is stored and its name is shown; the list is rebuilt from m_TClienti, and
    // BElencoClick reloads it.
    m_binder->bindLookup(CBIntestario, QStringLiteral("ID_CLIENTE"), [this] {
        QList<QPair<QVariant, QString>> voci;
        const int id = m_TClienti.fieldIndex(QStringLiteral("ID"));
        const int nome = m_TClienti.fieldIndex(QStringLiteral("RAGIONE_SOCIALE"));
        for (int i = 0; i < m_TClienti.count(); ++i)
            voci.append({m_TClienti.valueAt(i, id), m_TClienti.valueAt(i, nome).toString()});
        return voci;
    });
    m_binder->bind(CBSaldato, QStringLiteral("SALDATO"));
    m_binder->bind(CBModPagamento, QStringLiteral("MOD_PAGAMENTO"));
    m_binder->bind(MNote, QStringLiteral("NOTE"));
    m_binder->bind(CBRivalsa, QStringLiteral("RIVALSACK"));
    m_binder->bind(CBRivalsaPerc, QStringLiteral("RIVALSAPERC"), Kind::Integer);
    m_binder->bind(CBImpostaPerc, QStringLiteral("IMPOSTAPERC"));
    m_binder->bind(CBSpeseAnticipate, QStringLiteral("SPESEANTICIPATECK"));
    m_binder->bind(CBLeggeEsenzione, QStringLiteral("LEGGEESENZIONE"));
    // Lists each code with its description, while only the code is stored in NATURA.
    m_binder->bindLookup(CBNatura, QStringLiteral("NATURA"), [] {
        // The empty entry takes the nature away.
        QList<QPair<QVariant, QString>> voci = {{QString(), QString()}};
        for (const auto& [codice, descrizione] : nature())
            voci.append({codice, codice + QStringLiteral(" - ") + descrizione});
        return voci;
    });
    m_binder->bind(CBBolloVirtuale, QStringLiteral("BOLLOCK"));
    m_binder->bind(CBRitenuta, QStringLiteral("RITENUTAACCCK"));
    m_binder->bind(CBRitenutaPerc, QStringLiteral("RITENUTAACCPERC"), Kind::Integer);
    m_binder->bind(CBRitenutaSul, QStringLiteral("RITENUTAACCSUL"), Kind::Integer);
    m_binder->bind(CBTrattenuta, QStringLiteral("TRATTENUTACK"));
    // Enasarco rates and bases are numbers with decimals such as 6,75, unlike the integer rates
    // above.
    m_binder->bind(CBTrattenutaPerc, QStringLiteral("TRATTENUTPERC"), Kind::Number);
    m_binder->bind(CBTrattenutaSul, QStringLiteral("TRATTENUTASUL"), Kind::Number);
    m_binder->bind(EImponibile, QStringLiteral("IMPONIBILE"), Kind::Money);
    m_binder->bind(ERivalsa, QStringLiteral("RIVALSAVATOT"), Kind::Money);
    m_binder->bind(EImposta, QStringLiteral("IMPOSTA"), Kind::Money);
    m_binder->bind(ESpeseAnticipate, QStringLiteral("SPESEANTICIPATE"), Kind::Money);
    m_binder->bind(ERitenuta, QStringLiteral("RITENUTATOTALE"), Kind::Money);
    m_binder->bind(ETrattenuta, QStringLiteral("TRATTENUTATOTALE"), Kind::Money);
    m_binder->bind(ETotale, QStringLiteral("IMPORTOTOTALE"), Kind::Money);
    m_binder->bind(EImportoNetto, QStringLiteral("IMPORTO"), Kind::Money);

    // What the user changes by hand marks the document modified; the tax boxes and rates alone do not.
    static const QStringList segnanoModifica = {
        "NUMERO",           "DATA",          "SALDATO", "MOD_PAGAMENTO",   "NOTE",
        "IMPONIBILE",       "RIVALSAVATOT",  "IMPOSTA", "SPESEANTICIPATE", "RITENUTATOTALE",
        "TRATTENUTATOTALE", "IMPORTOTOTALE", "IMPORTO"};
    // A customer choice copies its data; the advance-expense box drives the legal reference; VAT
    // rate and Rivalsa drive nature and stamp; a stamp set by hand stops the automatic one. These
    // four return before the Modificato check below.
    connect(m_binder, &ui::FieldBinder::userChanged, this, [this](const QString& campo) {
        if (campo == QLatin1String("ID_CLIENTE")) {
            ui::guard(m_dialogs, [this] { CBIntestarioChange(); });
            return;
        }
        if (campo == QLatin1String("SPESEANTICIPATECK")) {
            ui::guard(m_dialogs, [this] { CBSpeseAnticipateClick(); });
            return;
        }
        if (campo == QLatin1String("IMPOSTAPERC") || campo == QLatin1String("RIVALSACK")) {
            ui::guard(m_dialogs, [this] {
                aggiornaNatura();
                aggiornaBollo();
            });
            return;
        }
        if (campo == QLatin1String("BOLLOCK")) {
            // From now on aggiornaBollo leaves BOLLOCK as the user set it.
            m_bolloScelto = true;
            return;
        }
        if (segnanoModifica.contains(campo))
            m_stato.Modificato = true;
    });
    // activated fires on every pick from the list, the current entry included, so the customer's
    // data is copied again.
    connect(CBIntestario, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guard(m_dialogs, [this] { CBIntestarioChange(); }); });

    QList<Colonna> colonne = {
        Colonna(QStringLiteral("lkp_codice"), QStringLiteral("CODICE"), Colonna::Kind::Lookup, true),
        Colonna(QStringLiteral("DESCRIZIONE"), QStringLiteral("DESCRIZIONE"), Colonna::Kind::Text, true),
        Colonna(QStringLiteral("QTA"), QStringLiteral("Q.TÁ"), Colonna::Kind::Number, true),
        Colonna(QStringLiteral("IMPORTO"), QStringLiteral("PREZZO"), Colonna::Kind::Money, true),
        Colonna(QStringLiteral("CLC_IMPORTO"), QStringLiteral("IMPORTO"), Colonna::Kind::Money, false),
    };
    // The computed amount is read-only and shows it.
    colonne[4].background = QColor(0xE4, 0xE4, 0xE4);
    // The captions set here are what beforeSet matches on, so the price column keeps the caption
    // PREZZO.
    DBGArticoli->setDataset(m_TDettArticoli, colonne);
    DBGArticoli->setColumnWidths({90, 330, 60, 90, 90});
    DBGArticoli->setEditable(true);
    DBGArticoli->setAppendRows(true);
    DBGArticoli->setSearchEnabled(true);
    DBGArticoli->verticalScrollBar()->setVisible(true);
    DBGArticoli->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window filters the grid's keys for the Ctrl+Delete handled in eventFilter.
    DBGArticoli->installEventFilter(this);
    QFont titoli = DBGArticoli->horizontalHeader()->font();
    titoli.setBold(true);
    titoli.setUnderline(true);
    DBGArticoli->horizontalHeader()->setFont(titoli);
    DBGArticoli->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The code editor offers every article as code, description and formatted price, keyed by the
    // article's ID.
    auto* codici = new ui::LookupDelegate(
        {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("PREZZO")},
        [this] {
            QList<ui::LookupDelegate::Item> voci;
            const int id = m_TArticoli.fieldIndex(QStringLiteral("ID"));
            const int codice = m_TArticoli.fieldIndex(QStringLiteral("CODICE"));
            const int descrizione = m_TArticoli.fieldIndex(QStringLiteral("DESCRIZIONE"));
            const int prezzo = m_TArticoli.fieldIndex(QStringLiteral("PREZZO"));
            for (int i = 0; i < m_TArticoli.count(); ++i) {
                const auto& r = m_TArticoli.rowValues(i);
                voci.append({r.value(id),
                             {r.value(codice).toString(), r.value(descrizione).toString(),
                              db::formatMoney(r.value(prezzo).toDouble())}});
            }
            return voci;
        },
        DBGArticoli);
    // A chosen article fills the current line's code, description and prices through
    // articoloScelto.
    codici->onChosen = [this](const QModelIndex&, const QVariant& id) {
        ui::guard(m_dialogs, [&] { articoloScelto(id); });
    };
    DBGArticoli->setItemDelegateForColumn(kColonnaCodice, codici);
    // Quantities are edited with their two decimals, prices with the four the amounts keep.
    DBGArticoli->setItemDelegateForColumn(kColonnaQuantita,
                                          new ui::NumberDelegate(m_dialogs, 2, 2, DBGArticoli));
    DBGArticoli->setItemDelegateForColumn(kColonnaPrezzo,
                                          new ui::NumberDelegate(m_dialogs, 4, 2, DBGArticoli));
    // Every new line, whichever way it comes, finds the totals counting the lines before it.
    DBGArticoli->beforeAppend = [this] { BRicalcolaClick(); };
    // The description cell's button makes that cell current first, so the panel edits the clicked
    // line.
    DBGArticoli->setItemDelegateForColumn(kColonnaDescrizione, new ui::EllipsisDelegate(
                                                                   [this](const QModelIndex& cella) {
                                                                       DBGArticoli->setCurrentIndex(cella);
                                                                       BDescrizioneClick();
                                                                   },
                                                                   DBGArticoli));

    db::DatasetModel* modello = DBGArticoli->datasetModel();
    // A typed price never reaches the field directly: prezzoDigitato writes both IMPORTO and
    // IMPORTO_NETTO, and false is returned for that column only.
    modello->beforeSet = [this](int, const Colonna& colonna, QVariant& valore) {
        if (colonna.caption == QLatin1String("PREZZO")) {
            prezzoDigitato(valore);
            return false;
        }
        return true;
    };
    // Any field change of a line marks the document modified, calculated fields included.
    connect(&m_TDettArticoli, &db::Dataset::fieldChanged, this, [this] { m_stato.Modificato = true; });
}

// Runs for each record the lines dataset computes. The code comes from a cache, ID to code, built
// from the articles on first need. An article not found, or a closed article dataset, leaves the
// code NULL. The amount follows the document's kind: QTA 2 and IMPORTO 12.5 give 25, or −25 for a
// credit note.
void TFFattura::calcolaRiga(db::Dataset::Record& riga) const
{
    const QVariant idArticolo = riga.value(QStringLiteral("ID_ARTICOLO"));
    QString codice;
    if (!idArticolo.isNull() && m_TArticoli.isOpen()) {
        if (!m_codiciArticoliLetti) {
            m_codiciArticoli.clear();
            const int id = m_TArticoli.fieldIndex(QStringLiteral("ID"));
            const int campoCodice = m_TArticoli.fieldIndex(QStringLiteral("CODICE"));
            for (int i = 0; i < m_TArticoli.count(); ++i)
                m_codiciArticoli.insert(m_TArticoli.valueAt(i, id).toInt(),
                                        m_TArticoli.valueAt(i, campoCodice).toString());
            m_codiciArticoliLetti = true;
        }
        codice = m_codiciArticoli.value(idArticolo.toInt());
    }
    riga.setValue(QStringLiteral("lkp_codice"), codice.isEmpty() ? QVariant() : QVariant(codice));
    const QVariant qta = riga.value(QStringLiteral("QTA"));
    const QVariant prezzo = riga.value(QStringLiteral("IMPORTO"));
    riga.setValue(QStringLiteral("CLC_IMPORTO"),
                  ImportoRiga(qta.toDouble(), prezzo.toDouble(), m_stato.TipoCorrente));
}

void TFFattura::nuovaRiga(db::Dataset::Record& riga)
{
    // Links the line to the document's key, which exists even before the first save because
    // preparaDocumento sets it at once.
    riga.setValue(QStringLiteral("RND_FATTURA"), m_TFatture.value(QStringLiteral("RND")));
    riga.setValue(QStringLiteral("IMPORTO"), 0.0);
    riga.setValue(QStringLiteral("QTA"), 1.0);
    m_stato.Modificato = true;
}

DatiTotali TFFattura::datiTotali() const
{
    // The line amounts are taken in the dataset's order, which SommaRighe rounds after each
    // addition.
    DatiTotali d;
    const int importo = m_TDettArticoli.fieldIndex(QStringLiteral("CLC_IMPORTO"));
    for (int i = 0; i < m_TDettArticoli.count(); ++i)
        d.righe << m_TDettArticoli.valueAt(i, importo).toDouble();
    auto v = [this](const char* campo) { return m_TFatture.value(QString::fromLatin1(campo)); };
    d.RIVALSACK = spuntato(v("RIVALSACK"));
    d.RIVALSAPERC = v("RIVALSAPERC").toInt();
    d.IMPOSTAPERC = v("IMPOSTAPERC").toString();
    d.SPESEANTICIPATECK = spuntato(v("SPESEANTICIPATECK"));
    d.SPESEANTICIPATE = v("SPESEANTICIPATE").toDouble();
    d.RITENUTAACCCK = spuntato(v("RITENUTAACCCK"));
    d.RITENUTAACCPERC = v("RITENUTAACCPERC").toInt();
    d.RITENUTAACCSUL = v("RITENUTAACCSUL").toInt();
    d.TRATTENUTACK = spuntato(v("TRATTENUTACK"));
    d.TRATTENUTPERC = v("TRATTENUTPERC").toDouble();
    d.TRATTENUTASUL = v("TRATTENUTASUL").toDouble();
    // Read at the moment of each calculation, never copied into the document.
    d.RIVALSAESENTEIVA = spuntato(m_dm.TOpzioni.value(QStringLiteral("RIVALSAESENTEIVA")));
    d.RIVALSARITENUTAACCONTO = spuntato(m_dm.TOpzioni.value(QStringLiteral("RIVALSARITENUTAACCONTO")));
    return d;
}

void TFFattura::BRicalcolaClick()
{
    // The calculation starts from what the document shows, so the amounts it does not reach when a bad
    // VAT rate stops it halfway keep their values, and those it reached are written all the same.
    TotaliDocumento totali;
    const QList<QPair<QString, double*>> campi = {
        {QStringLiteral("RIVALSAVATOT"), &totali.RIVALSAVATOT},
        {QStringLiteral("IMPONIBILE"), &totali.IMPONIBILE},
        {QStringLiteral("IMPOSTA"), &totali.IMPOSTA},
        {QStringLiteral("SPESEANTICIPATE"), &totali.SPESEANTICIPATE},
        {QStringLiteral("RITENUTATOTALE"), &totali.RITENUTATOTALE},
        {QStringLiteral("TRATTENUTATOTALE"), &totali.TRATTENUTATOTALE},
        {QStringLiteral("IMPORTOTOTALE"), &totali.IMPORTOTOTALE},
        {QStringLiteral("IMPORTO"), &totali.IMPORTO},
    };
    // The starting values are the row's shown values, with NULL read as 0.
    for (const auto& [campo, valore] : campi)
        *valore = m_TFatture.value(campo).toDouble();
    auto scrivi = [&] {
        for (const auto& [campo, valore] : campi) {
            const QVariant prima = m_TFatture.value(campo);
            // Only amounts that change, or that are NULL, are written, so a recalculation with no
            // effect leaves Modificato as it was.
            if (prima.isNull() || prima.toDouble() != *valore) {
                m_TFatture.setValue(campo, *valore);
                // A recalculation that changes a shown amount counts as a change.
                m_stato.Modificato = true;
            }
        }
    };
    try {
        Ricalcola(datiTotali(), totali);
    } catch (const ErroreConversione&) {
        scrivi();
        // The amounts already reached are written before the conversion error goes on to the
        // caller's guard.
        throw;
    }
    scrivi();
    // After the totals, because the default stamp duty depends on IMPORTOTOTALE.
    aggiornaBollo();
}

Currency TFFattura::CalcolaNetto(Currency importo)
{
    // Uses the document's current settings, read again at every call.
    return ::CalcolaNetto(datiTotali(), importo);
}

Currency TFFattura::ScorporaNetto(Currency netto)
{
    return ::ScorporaNetto(datiTotali(), netto);
}

// ---------------------------------------------------------------------------------------------------------
// Opening

void TFFattura::ApriDocumento(const QString& rnd, int tipo)
{
    // A document that no longer exists throws from preparaDocumento, and the dialog is never
    // shown.
    preparaDocumento(rnd, tipo);
    exec();
}

void TFFattura::preparaDocumento(const QString& rnd, int tipo)
{
    // 1. The customers of the customer box.
    m_TClienti.open();

    // 2. The kind and its name.
    m_stato.TipoCorrente = tipo;
    // Invoices and pro formas take the name from the settings; every other kind takes it from the
    // kinds' list.
    switch (tipo) {
    case TipiDocumento::Fattura:
        m_stato.NomeTipoCorrente = m_dm.NomeFattura;
        break;
    case TipiDocumento::Proforma:
        m_stato.NomeTipoCorrente = m_dm.NomeProforma;
        break;
    default:
        m_stato.NomeTipoCorrente = TipiDocumento::nomeLista(tipo, 0);
        break;
    }

    // Only pro formas and quotes can generate another document; only invoices and credit notes
    // become electronic invoices.
    const bool generabile = tipo == TipiDocumento::Proforma || tipo == TipiDocumento::Preventivo;
    BGenera->setVisible(generabile);
    BEsportaXml->setVisible(esportabileInXml(tipo));
    BGenera->setText(QStringLiteral("Genera ") + m_dm.NomeFattura);
    // Quotes show the same SALDATO field as accepted rather than paid.
    if (tipo == TipiDocumento::Preventivo)
        CBSaldato->setText(QStringLiteral("Accettato"));
    // Net-price entry starts off for every document opened.
    CBPrezziNetti->setChecked(false);
    m_prezziNetti = false;

    m_TSArticoli.ensureActive();
    m_TArticoli.open();

    auto opzione = [this](const QString& campo) { return m_dm.TOpzioni.value(campo); };
    // NuovoDocumento is set by the caller before this call; rnd is used only for an existing
    // document.
    if (NuovoDocumento) {
        // 3. A new document, in memory until the first save.
        const QString chiave = NuovoRnd(m_dm.TSDatabase);
        m_TFatture.setParam(QStringLiteral("RND"), chiave);
        m_TSTFatture.ensureActive();
        m_TFatture.open();
        m_TFatture.append();
        m_TFatture.setValue(QStringLiteral("RND"), chiave);
        m_TFatture.setValue(QStringLiteral("DATA"), QDate::currentDate());
        const QString suffisso = opzione(QStringLiteral("SUFFISSINUM")).toString();
        m_TFatture.setValue(QStringLiteral("SUFFISSO"), suffisso);
        // Proposed from the stored rows for today's date; another workstation may take it before
        // the save, which SalvaDocumento handles.
        m_TFatture.setValue(QStringLiteral("NUMERO"),
                            ProssimoNumero(m_dm.TSDatabase, QDate::currentDate(), suffisso, tipo));
        // Flags start cleared, with RITENUTAACCCK and TRATTENUTACK then set again below from their
        // defaults.
        for (const char* campo :
             {"SALDATO", "RIVALSACK", "RITENUTAACCCK", "TRATTENUTACK", "SPESEANTICIPATECK", "BOLLOCK"})
            m_TFatture.setValue(QString::fromLatin1(campo), 0);
        for (const char* campo : {"IMPONIBILE", "IMPORTO", "IMPORTOTOTALE"})
            m_TFatture.setValue(QString::fromLatin1(campo), 0.0);
        m_TFatture.setValue(QStringLiteral("IMPOSTAPERC"),
                            opzione(QStringLiteral("IVAPREDEFINITA")).toString());
        m_TFatture.setValue(QStringLiteral("RIVALSAPERC"), opzione(QStringLiteral("ALIQUOTARIVALSA")));
        m_TFatture.setValue(QStringLiteral("RITENUTAACCPERC"),
                            opzione(QStringLiteral("RITENUTAACCONTOPERCENTUALE")));
        m_TFatture.setValue(QStringLiteral("RITENUTAACCSUL"),
                            opzione(QStringLiteral("RITENUTAACCONTOSUIMPONIBILE")));
        m_TFatture.setValue(QStringLiteral("TIPODOC"), tipo);
        m_TFatture.setValue(QStringLiteral("TRATTENUTPERC"),
                            opzione(QStringLiteral("TRATTENUTAPERCENTUALE")));
        m_TFatture.setValue(QStringLiteral("TRATTENUTASUL"),
                            opzione(QStringLiteral("TRATTENUTASUIMPONIBILE")));
        m_TFatture.setValue(QStringLiteral("RITENUTAACCCK"),
                            opzione(QStringLiteral("RITENUTAACCONTOPREDDOC")).toInt());
        m_TFatture.setValue(QStringLiteral("TRATTENUTACK"),
                            opzione(QStringLiteral("TRATTENUTAPREDDOC")).toInt());
        const bool nuova = tipo == TipiDocumento::Fattura || tipo == TipiDocumento::Ricevuta ||
                           tipo == TipiDocumento::NotaCredito;
        setWindowTitle((nuova ? QStringLiteral("Nuova ") : QStringLiteral("Nuovo ")) +
                       m_stato.NomeTipoCorrente);
        // Each kind has its own default note, read from the option NOTE_DOC followed by the kind's
        // number.
        m_TFatture.setValue(QStringLiteral("NOTE"),
                            opzione(QStringLiteral("NOTE_DOC%1").arg(tipo)).toString());
        m_TFatture.setValue(QStringLiteral("MOD_PAGAMENTO"),
                            opzione(QStringLiteral("MODPAGAMENTO")).toString());
        // Disabled until the first save, since generation copies the stored document.
        BGenera->setEnabled(false);
    } else {
        // 4. An existing document, in editing at once.
        m_TFatture.setParam(QStringLiteral("RND"), rnd);
        apriEsistente();
        // From here on a Conflict at save time means another workstation changed this stored row.
        m_inArchivio = true;
        setWindowTitle(QStringLiteral("Modifica ") + m_stato.NomeTipoCorrente);
        BGenera->setEnabled(true);
    }

    // A stored stamp duty that differs from the default was the user's choice, and stays.
    m_bolloScelto =
        !NuovoDocumento && spuntato(m_TFatture.value(QStringLiteral("BOLLOCK"))) != bolloPredefinito();

    // 5. What the numbering checks compare with.
    ricordaNumeroSalvato();

    // 6. The lines.
    m_TDettArticoli.setParam(QStringLiteral("RNDFT"), m_TFatture.value(QStringLiteral("RND")));
    // Opened after the key is set, so a new document starts with no lines.
    m_TDettArticoli.open();

    // Binding comes after every dataset is open, so controls, lookups and grid find their fields.
    collegaDati();
    riempiSuffissi();
    riempiPagamenti(NuovoDocumento);
    // Loads every control from the row, after the suffix and payment lists have their items.
    m_binder->refresh();
    CBLeggeEsenzione->setEnabled(spuntato(m_TFatture.value(QStringLiteral("SPESEANTICIPATECK"))));
    CBNatura->setEnabled(naturaRichiesta());

    // 7. Nothing changed yet.
    m_stato.Modificato = false;
    // 8. Captions from the settings.
    impostaDidascalie();
    // Cleared in case an earlier print left it set.
    m_stato.StampaInCorso = false;
    ENumero->setFocus();
}

void TFFattura::apriEsistente()
{
    m_TSTFatture.ensureActive();
    m_TFatture.open();
    // The row was removed since the list showed it; the message reaches the user through the
    // caller.
    if (m_TFatture.isEmpty())
        throw db::DbError(QStringLiteral("Il documento richiesto non esiste più."));
    // An existing document is always in edit, so the window needs no separate edit command.
    m_TFatture.edit();
    // A NULL suffix or payment method becomes the empty text.
    m_TFatture.setValue(QStringLiteral("SUFFISSO"), m_TFatture.value(QStringLiteral("SUFFISSO")).toString());
    m_TFatture.setValue(QStringLiteral("MOD_PAGAMENTO"),
                        m_TFatture.value(QStringLiteral("MOD_PAGAMENTO")).toString());
}

void TFFattura::ricordaNumeroSalvato()
{
    // Recorded at opening and after each save; SalvaDocumento runs its numbering checks only when
    // number, suffix or date differ from these.
    m_stato.NumeroSalvato = m_TFatture.value(QStringLiteral("NUMERO")).toInt();
    m_stato.DataSalvata = m_TFatture.value(QStringLiteral("DATA")).toDate();
    m_stato.SuffissoSalvato = m_TFatture.value(QStringLiteral("SUFFISSO")).toString();
}

void TFFattura::RicaricaDocumento()
{
    // What this window had not saved goes; the document and its lines are read as stored now.
    m_TFatture.close();
    // Both datasets are closed before the rollback drops what this window had applied but not
    // committed.
    m_TDettArticoli.close();
    if (m_TSTFatture.isActive())
        m_TSTFatture.rollback();
    apriEsistente();
    ricordaNumeroSalvato();
    m_TDettArticoli.open();
    m_binder->refresh();
    CBLeggeEsenzione->setEnabled(spuntato(m_TFatture.value(QStringLiteral("SPESEANTICIPATECK"))));
    CBNatura->setEnabled(naturaRichiesta());
    // The stored totals may differ from what the stored lines give, so they are recomputed;
    // Modificato is cleared afterwards because the recalculation may set it.
    BRicalcolaClick();
    m_stato.Modificato = false;
}

void TFFattura::nominaAliquote()
{
    // The rate boxes sit beside their check boxes and take their names from them; the two "sul %"
    // boxes say whose base they are.
    ui::nameControl(CBRivalsaPerc, CBRivalsa->text());
    ui::nameControl(CBRitenutaPerc, CBRitenuta->text());
    // chopped(1) drops the trailing "%", so "Ritenuta d'acconto %" gives "Ritenuta d'acconto sul
    // %".
    ui::nameControl(CBRitenutaSul, CBRitenuta->text().chopped(1) + QStringLiteral("sul %"));
    ui::nameControl(CBTrattenutaPerc, CBTrattenuta->text());
    ui::nameControl(CBTrattenutaSul, CBTrattenuta->text().chopped(1) + QStringLiteral("sul %"));
}

void TFFattura::impostaDidascalie()
{
    // The boxes keep their own caption for a wording choice the settings do not know.
    const VariabiliDocumento::Campo opzioni = [this](const QString& campo) {
        return m_dm.TOpzioni.value(campo);
    };
    if (const std::optional<QString> nome = VariabiliDocumento::nomeRivalsa(opzioni))
        CBRivalsa->setText(*nome + QStringLiteral(" %"));
    if (const std::optional<QString> nome = VariabiliDocumento::nomeTrattenuta(opzioni))
        CBTrattenuta->setText(*nome + QStringLiteral(" %"));
    nominaAliquote();
}

void TFFattura::riempiSuffissi()
{
    CBSuffisso->clear();
    // An empty entry is offered only when suffixes exist; with the table empty, findText finds
    // nothing and no entry is selected.
    if (db::Query::scalar(m_dm.TSDatabase, QStringLiteral("SELECT COUNT(ID) AS TOT FROM TSUFFISSI")).toInt() >
        0)
        CBSuffisso->addItem(QString());
    db::Query q(m_dm.TSDatabase, QStringLiteral("SELECT DESCRIZIONE FROM TSUFFISSI ORDER BY DESCRIZIONE"));
    q.exec();
    while (q.next())
        CBSuffisso->addItem(q.value(0).toString());
    // A stored suffix no longer in the table finds no entry and leaves the list without a
    // selection.
    CBSuffisso->setCurrentIndex(
        CBSuffisso->findText(m_TFatture.value(QStringLiteral("SUFFISSO")).toString(), Qt::MatchExactly));
}

void TFFattura::riempiPagamenti(bool nuovo)
{
    CBModPagamento->clear();
    if (db::Query::scalar(m_dm.TSDatabase, QStringLiteral("SELECT COUNT(ID) AS TOT FROM TPAGAMENTI"))
            .toInt() > 0)
        CBModPagamento->addItem(QString());
    const QString attuale = m_TFatture.value(QStringLiteral("MOD_PAGAMENTO")).toString();
    // For an existing document the stored text is added to the list even if it was removed from
    // the table; UNION drops the duplicate and ORDER BY 1 sorts the merged list. The added SELECT
    // reads FROM TPAGAMENTI, so it yields a row only when the table has rows.
    const QString sql = nuovo ? QStringLiteral("SELECT DESCRIZIONE FROM TPAGAMENTI ORDER BY DESCRIZIONE")
                              : QStringLiteral("SELECT DESCRIZIONE FROM TPAGAMENTI WHERE DESCRIZIONE <> ") +
                                    db::SqlLiteral::quote(attuale) + QStringLiteral(" UNION SELECT ") +
                                    db::SqlLiteral::quote(attuale) +
                                    QStringLiteral(" AS DESCRIZIONE FROM TPAGAMENTI ORDER BY 1");
    db::Query q(m_dm.TSDatabase, sql);
    q.exec();
    while (q.next())
        CBModPagamento->addItem(q.value(0).toString());
    const int i = CBModPagamento->findText(attuale, Qt::MatchExactly);
    if (i >= 0)
        CBModPagamento->setCurrentIndex(i);
    // The stored text is shown even when no entry matches it.
    CBModPagamento->setEditText(attuale);
}

// ---------------------------------------------------------------------------------------------------------
// Header reactions

void TFFattura::CBSuffissoChange(const QString& scelto)
{
    // Choosing the suffix already in the row proposes no new number.
    if (scelto == m_TFatture.value(QStringLiteral("SUFFISSO")).toString())
        return;
    // The series depends on the date's year, so an invalid date stops the change before anything
    // is written.
    if (!EData->date().isValid())
        throw dataNonValida(EData->maskedText());
    m_TFatture.setValue(QStringLiteral("SUFFISSO"), scelto);
    // Example: moving a document to suffix "A" proposes the highest stored "A" number of that year
    // and kind plus one.
    m_TFatture.setValue(QStringLiteral("NUMERO"),
                        ProssimoNumero(m_dm.TSDatabase, EData->date(), scelto, m_stato.TipoCorrente));
    m_stato.Modificato = true;
}

void TFFattura::CBIntestarioChange()
{
    // An empty box or a NULL ID means no customer, and the row's copied data stays as it was.
    if (CBIntestario->currentText().isEmpty())
        return;
    const QVariant id = m_TFatture.value(QStringLiteral("ID_CLIENTE"));
    if (id.isNull())
        return;
    db::Query q(
        m_dm.TSDatabase,
        QStringLiteral("SELECT INDIRIZZO,CITTA,PROVINCIA,CAP,PIVA,CFISCALE,RAGIONE_SOCIALE FROM TCLIENTI "
                       "WHERE ID = ") +
            db::SqlLiteral::quote(id.toString()));
    q.exec();
    if (!q.next())
        return;
    // The customer's data is copied into the document row, so later changes to the customer do not
    // alter a stored document.
    for (const char* campo :
         {"RAGIONE_SOCIALE", "INDIRIZZO", "CITTA", "PROVINCIA", "CAP", "PIVA", "CFISCALE"}) {
        const QString c = QString::fromLatin1(campo);
        m_TFatture.setValue(c, q.value(c).toString());
    }
    m_stato.Modificato = true;
}

void TFFattura::BElencoClick()
{
    // When no list callback is set the button does nothing.
    if (!apriElencoClienti)
        return;
    const std::optional<QVariant> scelto = apriElencoClienti();
    // Customers added or changed in the list appear in the box.
    m_TClienti.refresh();
    m_binder->reloadLookups();
    if (!scelto)
        return;
    m_TFatture.setValue(QStringLiteral("ID_CLIENTE"), *scelto);
    // The box is refreshed by hand, since a value set in code does not raise userChanged.
    m_binder->refresh(QStringLiteral("ID_CLIENTE"));
    CBIntestarioChange();
}

void TFFattura::CBSpeseAnticipateClick()
{
    const bool attivo = CBSpeseAnticipate->isChecked();
    CBLeggeEsenzione->setEnabled(attivo);
    // The reference goes with the box: left in the row it would come back at the next save.
    if (!attivo && !m_TFatture.value(QStringLiteral("LEGGEESENZIONE")).toString().isEmpty())
        m_TFatture.setValue(QStringLiteral("LEGGEESENZIONE"), QString());
    // The shown text is cleared too, since it may have been typed without reaching the row.
    if (!attivo)
        CBLeggeEsenzione->setEditText(QString());
}

bool TFFattura::naturaRichiesta() const
{
    // Exactly "Esente", matched as AliquotaIva matches it.
    if (m_TFatture.value(QStringLiteral("IMPOSTAPERC")).toString() == QLatin1String("Esente"))
        return true;
    // A Rivalsa that the option makes exempt from VAT also needs a nature.
    return spuntato(m_TFatture.value(QStringLiteral("RIVALSACK"))) &&
           spuntato(m_dm.TOpzioni.value(QStringLiteral("RIVALSAESENTEIVA")));
}

void TFFattura::aggiornaNatura()
{
    const bool richiesta = naturaRichiesta();
    CBNatura->setEnabled(richiesta);
    // A nature left in the row of a taxed document would reach the electronic invoice.
    if (!richiesta && !m_TFatture.value(QStringLiteral("NATURA")).toString().isEmpty())
        m_TFatture.setValue(QStringLiteral("NATURA"), QString());
}

bool TFFattura::bolloPredefinito() const
{
    // The stamp duty is proposed only for a document without VAT.
    if (m_TFatture.value(QStringLiteral("IMPOSTAPERC")).toString() != QLatin1String("Esente"))
        return false;
    // A credit note's total is negative; the duty goes by the amount.
    Currency totale = Currency::fromDouble(m_TFatture.value(QStringLiteral("IMPORTOTOTALE")).toDouble());
    if (totale < Currency())
        totale = -totale;
    // Strictly above: a total equal to the threshold gets no stamp by default. A credit note of
    // −100 counts as 100.
    return totale > kSogliaBollo;
}

void TFFattura::aggiornaBollo()
{
    // Once the user has set the stamp by hand, or opened a document whose stored stamp differs
    // from the default, it is no longer changed.
    if (m_bolloScelto)
        return;
    const int bollo = bolloPredefinito() ? 1 : 0;
    const QVariant prima = m_TFatture.value(QStringLiteral("BOLLOCK"));
    if (prima.isNull() || prima.toInt() != bollo)
        m_TFatture.setValue(QStringLiteral("BOLLOCK"), bollo);
}

// ---------------------------------------------------------------------------------------------------------
// Lines

void TFFattura::BAggiungiRigaClick()
{
    // The grid's append runs beforeAppend, which recalculates, and the new record takes its
    // defaults from nuovaRiga.
    DBGArticoli->appendNewRow();
    focusPrimaColonna();
}

void TFFattura::BEliminaRigaClick()
{
    if (m_TDettArticoli.isEmpty())
        return;
    // Removes the current line; the totals follow at once.
    m_TDettArticoli.remove();
    m_stato.Modificato = true;
    BRicalcolaClick();
    focusPrimaColonna();
}

void TFFattura::focusPrimaColonna()
{
    DBGArticoli->setFocus();
    // Nothing to select when the dataset has no current record.
    if (m_TDettArticoli.recordIndex() >= 0)
        DBGArticoli->setCurrentIndex(
            DBGArticoli->model()->index(m_TDettArticoli.recordIndex(), kColonnaCodice));
}

void TFFattura::BServiziClick()
{
    if (!apriElencoArticoli)
        return;
    // The article list calls back once for each article it adds, and each call appends a line.
    apriElencoArticoli([this](const QVariant& id, const QString& codice, const QString& descrizione,
                              double prezzo) { aggiungiArticolo(id, codice, descrizione, prezzo); });
    // Articles added or changed in the list appear in the code column.
    m_TArticoli.refresh();
    // recalculate fills the codes of lines whose article was just added or renamed.
    m_TDettArticoli.recalculate();
    focusPrimaColonna();
}

void TFFattura::aggiungiArticolo(const QVariant& id, const QString& codice, const QString& descrizione,
                                 double prezzo)
{
    // Refreshed first, so the new line's code lookup knows an article created in the list.
    m_TArticoli.refresh();
    DBGArticoli->appendNewRow();
    m_TDettArticoli.setValue(QStringLiteral("ID_ARTICOLO"), id);
    m_TDettArticoli.setValue(QStringLiteral("CODICE"), codice);
    m_TDettArticoli.setValue(QStringLiteral("DESCRIZIONE"), descrizione);
    impostaPrezzo(prezzo);
    // Each line is posted at once, so the next appended line starts from a clean record.
    m_TDettArticoli.post();
}

void TFFattura::articoloScelto(const QVariant& id)
{
    const int campoId = m_TArticoli.fieldIndex(QStringLiteral("ID"));
    for (int i = 0; i < m_TArticoli.count(); ++i) {
        const auto& articolo = m_TArticoli.rowValues(i);
        // A linear search by ID; an ID not found leaves the line unchanged.
        if (articolo.value(campoId).toInt() != id.toInt())
            continue;
        m_TDettArticoli.setValue(QStringLiteral("ID_ARTICOLO"), id);
        m_TDettArticoli.setValue(QStringLiteral("DESCRIZIONE"),
                                 articolo.value(m_TArticoli.fieldIndex(QStringLiteral("DESCRIZIONE"))));
        impostaPrezzo(articolo.value(m_TArticoli.fieldIndex(QStringLiteral("PREZZO"))).toDouble());
        m_TDettArticoli.setValue(QStringLiteral("CODICE"),
                                 articolo.value(m_TArticoli.fieldIndex(QStringLiteral("CODICE"))));
        return;
    }
}

void TFFattura::prezzoDigitato(const QVariant& valore)
{
    // A typed price keeps the four decimals the amounts keep.
    ui::guard(m_dialogs, [&] { impostaPrezzo(Currency::fromDouble(valore.toDouble()).toDouble()); });
}

void TFFattura::impostaPrezzo(double prezzo)
{
    const Currency p = Currency::fromDouble(prezzo);
    // In net mode the entered price is the net one and the taxable one is derived from it: with
    // only 22% VAT, a net of 122 gives 100. Otherwise the reverse. Both fields are stored, so
    // switching modes shows a consistent price.
    if (m_prezziNetti) {
        m_TDettArticoli.setValue(QStringLiteral("IMPORTO_NETTO"), prezzo);
        // A divisor of zero throws from ScorporaNetto; the caller's guard reports it and the line
        // keeps IMPORTO_NETTO already written.
        m_TDettArticoli.setValue(QStringLiteral("IMPORTO"), ScorporaNetto(p).toDouble());
    } else {
        m_TDettArticoli.setValue(QStringLiteral("IMPORTO"), prezzo);
        m_TDettArticoli.setValue(QStringLiteral("IMPORTO_NETTO"), CalcolaNetto(p).toDouble());
    }
}

void TFFattura::CBPrezziNettiClick()
{
    m_prezziNetti = CBPrezziNetti->isChecked();
    // Only the field behind the column changes, so its caption stays PREZZO and typed prices still
    // pass through prezzoDigitato.
    DBGArticoli->datasetModel()->setColumnField(
        kColonnaPrezzo, m_prezziNetti ? QStringLiteral("IMPORTO_NETTO") : QStringLiteral("IMPORTO"));
}

void TFFattura::BDescrizioneClick()
{
    if (m_TDettArticoli.recordIndex() < 0)
        return;
    // Filled before show so the textChanged handler does not write the same text back.
    MDescrizione->setPlainText(m_TDettArticoli.value(QStringLiteral("DESCRIZIONE")).toString());
    PDescrizione->show();
    PDescrizione->raise();
    MDescrizione->setFocus();
    MDescrizione->moveCursor(QTextCursor::End);
}

void TFFattura::BConfermaClick()
{
    // The text was written to the line as it was typed; confirming only hides the panel.
    PDescrizione->hide();
    DBGArticoli->setFocus();
    if (m_TDettArticoli.recordIndex() >= 0)
        DBGArticoli->setCurrentIndex(
            DBGArticoli->model()->index(m_TDettArticoli.recordIndex(), kColonnaDescrizione));
}

// ---------------------------------------------------------------------------------------------------------
// Saving and closing

bool TFFattura::SalvaDocumento()
{
    // A new line the user never filled is not a line of the document.
    DBGArticoli->discardEmptyNewRow();
    // 1. Totals first.
    BRicalcolaClick();

    // 2 to 5. The fields a document cannot do without.
    if (ENumero->text().trimmed().isEmpty()) {
        // Each missing field stops the save with a message and puts the focus where the user must
        // act.
        m_dialogs.info(QStringLiteral("Attenzione, non è stato specificato il \"numero del documento\"."));
        ENumero->setFocus();
        return false;
    }
    if (EData->isEmptyMask()) {
        m_dialogs.info(QStringLiteral("Attenzione, non è stata specificata la \"data del documento\"."));
        EData->setFocus();
        return false;
    }
    if (!clienteScelto()) {
        m_dialogs.info(QStringLiteral("Attenzione, non è stato specificato il campo \"intestatario\"."));
        CBIntestario->setFocus();
        return false;
    }
    if (m_TDettArticoli.isEmpty()) {
        m_dialogs.info(QStringLiteral("Attenzione, il documento deve contenere almeno un dettaglio."));
        PCDocumento->setCurrentWidget(TSRighe);
        DBGArticoli->setFocus();
        return false;
    }

    // Checked only after the emptiness test, so an empty date gets the message rather than the
    // exception.
    const QDate data = EData->date();
    if (!data.isValid())
        throw dataNonValida(EData->maskedText());
    const int numero = m_TFatture.value(QStringLiteral("NUMERO")).toInt();
    const QString suffisso = m_TFatture.value(QStringLiteral("SUFFISSO")).toString();

    // 6. A number already used in the series.
    if (numero != m_stato.NumeroSalvato &&
        !NumeroDisponibile(m_dm.TSDatabase, numero, data, suffisso, m_stato.TipoCorrente)) {
        // Reached only when the number differs from the one recorded at opening or last save; a
        // new document's untouched proposed number is not checked here and relies on the series
        // index at the write.
        chiediNuovoNumero(data, suffisso);
        return false;
    }

    // 7. Numbers and dates progress together.
    const bool invariato = QString::number(numero) + suffisso ==
                               QString::number(m_stato.NumeroSalvato) + m_stato.SuffissoSalvato &&
                           data == m_stato.DataSalvata;
    // Skipped when number, suffix and date are as last recorded, so re-saving a document does not
    // test its own place in the series again.
    if (!invariato && !VerificaProgressione(m_dm.TSDatabase, numero, data, suffisso, m_stato.TipoCorrente)) {
        m_dialogs.info(
            QStringLiteral("Attenzione, impossibile assegnare il numero e la data al documento, le regole "
                           "di progressione non sono corrette."));
        ENumero->setFocus();
        return false;
    }

    // 8. A print or e-mail goes on with the values on screen.
    if (m_stato.StampaInCorso)
        return true;

    // 9 to 11. The row and its lines are written together: a failure leaves the database as it was
    // and the window keeps the unsaved changes.
    if (m_TFatture.state() == db::Dataset::State::Browse)
        m_TFatture.edit();
    // Both are posted before the transaction, so applyUpdates sends the pending row and lines
    // together.
    m_TFatture.post();
    m_TDettArticoli.post();
    try {
        // Committed only by commit below; leaving the block through an exception leaves nothing
        // written.
        db::TransactionGuard guardia(m_TSTFatture);
        m_TFatture.applyUpdates();
        m_TDettArticoli.applyUpdates();
        guardia.commit();
    } catch (const db::DbError& e) {
        // Another workstation took the number since the check above, or changed this document.
        if (e.kind() == db::DbError::Kind::Duplicate && e.message().contains(ElencoAggiornamenti::kIndiceSerie)) {
            chiediNuovoNumero(data, suffisso);
            return false;
        }
        // A Conflict on a document never stored is not a change by another workstation, and is
        // rethrown.
        if (e.kind() == db::DbError::Kind::Conflict && m_inArchivio) {
            if (m_dialogs.ask(kModificatoAltrove) == ui::Dialogs::Answer::Yes)
                RicaricaDocumento();
            return false;
        }
        throw;
    }
    // The changes are marked applied only after the commit, so a failed write keeps them pending
    // for the next attempt.
    m_TFatture.commitUpdates();
    m_TDettArticoli.commitUpdates();
    m_inArchivio = true;
    // A new transaction and edit state keep the window editing after a save, as at opening.
    m_TSTFatture.start();
    m_TFatture.edit();
    if (m_stato.TipoCorrente == TipiDocumento::Proforma || m_stato.TipoCorrente == TipiDocumento::Preventivo)
        BGenera->setEnabled(true);

    // 12. What the next checks compare with.
    m_stato.NumeroSalvato = numero;
    m_stato.DataSalvata = data;
    m_stato.SuffissoSalvato = suffisso;
    m_stato.Modificato = false;
    return true;
}

void TFFattura::chiediNuovoNumero(const QDate& data, const QString& suffisso)
{
    const auto risposta = m_dialogs.ask(
        QStringLiteral("Attenzione, Il numero documento è già stato ulizzato! Generare un nuovo numero?"));
    if (risposta != ui::Dialogs::Answer::Yes)
        return;
    // Proposes the next number of the same series but does not save; the user saves again.
    if (m_TFatture.state() == db::Dataset::State::Browse)
        m_TFatture.edit();
    m_TFatture.setValue(QStringLiteral("NUMERO"), ProssimoNumero(m_dm.TSDatabase, data, suffisso, m_stato.TipoCorrente));
    // Refreshed by hand, since a value set in code does not raise userChanged.
    m_binder->refresh(QStringLiteral("NUMERO"));
}

bool TFFattura::clienteScelto() const
{
    const QVariant id = m_TFatture.value(QStringLiteral("ID_CLIENTE"));
    const QString testo = CBIntestario->currentText();
    if (id.isNull() || testo.isEmpty())
        return false;
    // The entry with the row's ID must show the box's text, ignoring case: a typed name that
    // differs from the chosen customer's counts as no customer.
    for (int i = 0; i < CBIntestario->count(); ++i)
        if (CBIntestario->itemData(i).toString() == id.toString())
            return CBIntestario->itemText(i).compare(testo, Qt::CaseInsensitive) == 0;
    return false;
}

void TFFattura::StampaDocumento(ModoStampa modo)
{
    // The save below only validates, and the next one stores again however this command ends.
    const StatoEditore::InStampa inStampa(m_stato);
    if (!SalvaDocumento())
        return;
    // Recomputed after the save's validation so the report carries current totals.
    BRicalcolaClick();
    const DocumentoDaStampare documento{.documento = m_TFatture,
                                        .righe = m_TDettArticoli,
                                        .tipo = m_stato.TipoCorrente,
                                        .nomeTipo = m_stato.NomeTipoCorrente};
    const std::optional<report::Report> report = PreparaReportDocumento(m_dm, m_dialogs, documento);
    if (!report)
        return;
    if (modo == ModoStampa::Email) {
        // The desktop mail client is used when no clientPosta is set.
        platform::XdgMailClient desktop;
        InviaDocumentoEmail(*report, DatiEmailDocumento(m_dm, documento),
                            clientPosta ? *clientPosta : desktop, m_dialogs);
        return;
    }
    CreaAnteprimaDocumento(*report, documento, m_dialogs, this)->run();
}

void TFFattura::BSalvaClick()
{
    ui::guard(m_dialogs, [this] { SalvaDocumento(); });
}

void TFFattura::BStampaClick()
{
    ui::guard(m_dialogs, [this] { StampaDocumento(ModoStampa::Stampa); });
}

void TFFattura::BInviaEmailClick()
{
    ui::guard(m_dialogs, [this] { StampaDocumento(ModoStampa::Email); });
}

void TFFattura::BAnnullaClick()
{
    // Cleared first so that closing does not ask to save.
    m_stato.Modificato = false;
    close();
}

void TFFattura::BGeneraClick()
{
    // The button may be pressed without taking the focus; the copy is made of the saved document.
    if (!ui::commitTypedValue(this) || !SalvaDocumento())
        return;
    // The generate window gets the same suffixes the header list shows, the empty one included.
    QStringList suffissi;
    for (int i = 0; i < CBSuffisso->count(); ++i)
        suffissi << CBSuffisso->itemText(i);
    TFGenera finestra(m_dm, m_dialogs, this);
    finestra.preparaGenera(m_TFatture.value(QStringLiteral("RND")).toString(), suffissi);
    apriGenera(finestra);
    const QString generato = finestra.rndGenerato();
    // An empty key means no document was generated, and this window stays open.
    if (generato.isEmpty())
        return;
    // Saved just before, and the generate window let nothing change since: closing asks nothing.
    if (!close())
        return;
    // The generated document opens only if a callback is set and this window has closed.
    if (apriGenerato)
        apriGenerato(generato);
}

bool TFFattura::esportabileInXml(int tipo)
{
    // The same kinds for which preparaDocumento shows the export button.
    return tipo == TipiDocumento::Fattura || tipo == TipiDocumento::NotaCredito;
}

QString TFFattura::scegliCartellaXml(ui::Dialogs& dialogs)
{
    QString& ultima = ultimaCartellaXml();
    const QString proposta =
        ultima.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : ultima;
    const QString scelta =
        dialogs.chooseFolder(QStringLiteral("Cartella della fattura elettronica"), proposta);
    // A cancelled choice keeps the last folder for the next export.
    if (!scelta.isEmpty())
        ultima = scelta;
    return scelta;
}

void TFFattura::BEsportaXmlClick()
{
    // The file is made from the stored document, so what the window shows is saved first.
    if (!ui::commitTypedValue(this) || !SalvaDocumento())
        return;
    const QString cartella = scegliCartellaXml(m_dialogs);
    if (cartella.isEmpty())
        return;
    fatturapa::esporta(m_dm, m_dialogs, m_TFatture.value(QStringLiteral("RND")).toString(), cartella);
}

void TFFattura::annullaModifiche()
{
    // Drops the row's and the lines' pending edits when the user closes without saving.
    m_TFatture.cancel();
    m_TDettArticoli.cancel();
}

bool TFFattura::puoChiudere()
{
    // Asks only when Modificato is set; a Yes that fails to save keeps the window open.
    return ui::mayClose(
        m_dialogs, m_stato.Modificato,
        QStringLiteral(
            "Sono state effettuate delle modifiche sulla fattura, salvare le modifiche apportate?"),
        [this] { return SalvaDocumento(); }, [this] { annullaModifiche(); });
}

void TFFattura::closeEvent(QCloseEvent* event)
{
    // Once a close has been allowed, later close requests pass without asking again.
    if (!m_chiusuraConsentita && !puoChiudere()) {
        event->ignore();
        return;
    }
    m_chiusuraConsentita = true;
    // The main window shows the saved values.
    ui::guard(m_dialogs, [this] {
        // Refreshed only when the main list is open; an error is reported without stopping the
        // close.
        if (m_dm.TFatture.isOpen())
            m_dm.TFatture.refresh();
    });
    event->accept();
    // The dialog ends as accepted however the document was left, saved or discarded.
    done(QDialog::Accepted);
}

void TFFattura::reject()
{
    // Escape closes the window the way its close button does, asking first.
    close();
}

void TFFattura::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFFattura::eventFilter(QObject* watched, QEvent* event)
{
    // The lines grid deletes a line with Ctrl+Delete, after asking.
    if (watched == DBGArticoli && event->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(event);
        if (tasto->key() == Qt::Key_Delete && tasto->modifiers() == Qt::ControlModifier) {
            if (!m_TDettArticoli.isEmpty() &&
                m_dialogs.ask(QStringLiteral("Eliminare la riga selezionata?")) == ui::Dialogs::Answer::Yes)
                ui::guard(m_dialogs, [this] { BEliminaRigaClick(); });
            // Ctrl+Delete is consumed even when there is no line or the answer is No, so the grid
            // never deletes a line by itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFFattura::scorciatoia(int tasto)
{
    switch (tasto) {
    case Qt::Key_F5:
        // F5 is wrapped here; the other handlers wrap their own work in ui::guard.
        ui::guard(m_dialogs, [this] { BRicalcolaClick(); });
        break;
    case Qt::Key_F9:
        BAnnullaClick();
        break;
    case Qt::Key_F10:
        BSalvaClick();
        break;
    case Qt::Key_F11:
        BInviaEmailClick();
        break;
    case Qt::Key_F12:
        BStampaClick();
        break;
    default:
        break;
    }
}
