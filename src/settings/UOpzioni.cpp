/*
 * Shows the settings dialog for the single settings row `m_dm.TOpzioni`. The row is edited through
 * a `FieldBinder` on eight tabs, one of which holds two `ListaImpostazioni` lists for payment
 * methods and numbering suffixes. `Apri` builds the window on the stack and runs `prepara`: it
 * rereads the row in a fresh `TSTOpzioni` transaction, opens both lists, and calls `FormShow`,
 * which turns the row's mode columns into radio choices and marks the window unchanged. Typed
 * values reach the row through the binder as they are entered, but the radios become column values
 * only in `SalvaImpostazioni`, which checks the company's name and identifiers, posts the row and
 * closes. Every close passes through `closeEvent`, which asks whether to save unless
 * `m_chiusuraConsentita` is already set. `terminaProgramma` tells the caller whether the program
 * should stop.
 */
#include "settings/UOpzioni.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "ui/CloseRule.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/DigitsOnly.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/UpperCase.h"
#include "ui/WindowKeys.h"

#include "app/Colonne.h"
#include "app/UDM.h"

#include "settings/Archivio.h"
#include "settings/ListaImpostazioni.h"

namespace O = Colonne::TIMPOSTAZIONI;

namespace {

using Kind = ui::FieldBinder::Kind;

// The question `mayClose` puts when `m_invariato` is false at closing time.
const QString DomandaChiusura = QStringLiteral("Salvare le impostazioni correnti e le eventuali modifiche?");
// Handed to `ui::saveOrReload` with the save callback and a reload callback, which rereads the row
// and reapplies the radios, discarding whatever this window holds.
const QString kModificateAltrove = QStringLiteral(
    "Le impostazioni sono state modificate da un'altra postazione dopo che sono state aperte qui, e non sono "
    "state salvate.\nRileggerle come sono ora nell'archivio? Le modifiche fatte in questa finestra andranno "
    "perse.");
// Shown above the notes sub-tabs on the "Impostazioni predefinite" tab.
const QString NotaNote = QStringLiteral(
    "Da questa finestra è possibile impostare il testo predefinito del campo note presente nei documenti");

//! Turns what is typed into capitals, as codici fiscali and partite IVA are written.
QLineEdit* casella(const char* nome, int lunghezza)
{
    // Builds a named box that accepts at most `lunghezza` characters. Capitals come only from the
    // `UpperCaseValidator` the callers install on some of these boxes.
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(lunghezza);
    return e;
}

//! The boxes a company cannot do without are pale yellow.
void obbligatoria(QLineEdit* e)
{
    // Only the `Base` role is changed, so the text and the disabled look keep the style's own
    // colours.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    e->setPalette(p);
}

// An editable combo whose items are only suggestions. With `NoInsert`, a typed value is not added
// to the list but is still what the bound column receives.
QComboBox* aliquote(const char* nome, const QStringList& voci)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    ui::makeEditable(c);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(voci);
    c->setMaximumWidth(80);
    return c;
}

QRadioButton* radio(const char* nome, const QString& testo)
{
    auto* r = new QRadioButton(testo);
    r->setObjectName(QString::fromLatin1(nome));
    return r;
}

// Word wrap lets the long explanatory notes fit the narrow grid columns they are placed in.
QLabel* nota(const QString& testo)
{
    auto* l = new QLabel(testo);
    l->setWordWrap(true);
    return l;
}

// Used for the mode columns, where 1 picks the alternative radio and every other value, 0
// included, picks the first one.
int valore(const db::Dataset& d, const QString& campo)
{
    // A NULL reads as 0, as rows upgraded from an older archive hold it.
    return d.value(campo).toInt();
}

} // namespace

// Builds the tabs in their display order. Both lists receive `m_dm.TOpzioni` as their settings
// dataset, so the defaults they pick are written into the same row this window posts.
TFOpzioni::TFOpzioni(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FOpzioni"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    setModal(true);
    // Drops the title bar's help button, which this dialog has no use for.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* principale = new QVBoxLayout(this);
    PCOpzioni = new QTabWidget;
    PCOpzioni->setObjectName(QStringLiteral("PCOpzioni"));
    PCOpzioni->addTab(creaDatiAnagrafici(), QStringLiteral("Dati Anagrafici"));
    PCOpzioni->addTab(creaProfiloFatturazione(), QStringLiteral("Profilo Fatturazione"));
    m_pagamenti = new ListaImpostazioni(m_dm, m_dialogs, m_dm.TOpzioni, ListaImpostazioni::pagamenti());
    m_pagamenti->setObjectName(QStringLiteral("TSModPagamento"));
    PCOpzioni->addTab(m_pagamenti, QStringLiteral("Mod. Pagamento"));
    m_suffissi = new ListaImpostazioni(m_dm, m_dialogs, m_dm.TOpzioni, ListaImpostazioni::suffissi());
    m_suffissi->setObjectName(QStringLiteral("TSSuffissi"));
    PCOpzioni->addTab(m_suffissi, QStringLiteral("Suffissi Numerazioni"));
    PCOpzioni->addTab(creaNotePredefinite(), QStringLiteral("Impostazioni predefinite"));
    PCOpzioni->addTab(creaBackup(), QStringLiteral("Backup"));
    PCOpzioni->addTab(creaStampa(), QStringLiteral("Stampa"));
    PCOpzioni->addTab(creaFatturaElettronica(), QStringLiteral("Fattura elettronica"));
    principale->addWidget(PCOpzioni, 1);

    auto* barra = new QHBoxLayout;
    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla (F9)"), QString(), 110);
    BSalva = ui::commandButton(QStringLiteral("BSalva"), QStringLiteral("Salva (F10)"), QString(), 110);
    barra->addStretch(1);
    barra->addWidget(BAnnulla);
    barra->addWidget(BSalva);
    principale->addLayout(barra);

    connect(BSalva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
    connect(BAnnulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });
    // The notes sub-tab captions follow the stored document kind, which changes only on save or
    // reload, so they are renamed each time that tab is brought forward.
    connect(PCOpzioni, &QTabWidget::currentChanged, this, [this] {
        if (PCOpzioni->currentWidget() == TSNotePredefinite)
            aggiornaDidascalieNote();
    });

    // The captions promise F9 and F10, as in the other edit windows; the value being typed counts.
    auto* tasti = new ui::WindowKeys(this);
    // F9 and F10 go through the same handlers as the buttons, so the keys and the clicks behave
    // identically.
    tasti->add(Qt::Key_F9, [this] { BAnnullaClick(); });
    tasti->add(Qt::Key_F10, [this] { BSalvaClick(); });
    // Escape ends in `close()` and so in `closeEvent`, which may ask whether to save.
    tasti->add(Qt::Key_Escape, [this] { close(); });

    // Binding must come after every tab is built, because `collegaDati` reads the box pointers the
    // `crea*` methods set.
    collegaDati();
    // Wide enough to show every tab's caption at once, whatever the font.
    PCOpzioni->setUsesScrollButtons(false);
    // At least 790 pixels wide, or the tab bar's own width plus 40 when that is larger; the height
    // is fixed at 560.
    setFixedSize(std::max(790, PCOpzioni->tabBar()->sizeHint().width() + 40), 560);
}

// The binder is deleted and nulled before the widgets it is bound to. The direct children are then
// deleted here, while this object's members are still alive, rather than in `QWidget`'s destructor
// after they are gone.
TFOpzioni::~TFOpzioni()
{
    // The boxes write into the settings row as they lose the focus: they go first.
    hide();
    delete m_binder;
    m_binder = nullptr;
    const QList<QWidget*> figli = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(figli);
}

// The link "Richiedi report di stampa personalizzato" opens through `m_dialogs.openUrl`; the
// subject is already percent-encoded for a mailto URL.
QString TFOpzioni::indirizzoRichiestaReport()
{
    return QStringLiteral(
        "mailto:assistenza@brevora.it?subject=Richiesta%20report%20di%20stampa%20personalizzato");
}

// ---------------------------------------------------------------------------------------------------------
// Tabs

QWidget* TFOpzioni::creaDatiAnagrafici()
{
    TSDatiAnagrafici = new QWidget;
    TSDatiAnagrafici->setObjectName(QStringLiteral("TSDatiAnagrafici"));
    auto* v = new QVBoxLayout(TSDatiAnagrafici);

    // The lengths cap the boxes at 250, 16 and 11 characters for the name, the codice fiscale and
    // the partita IVA.
    EDenominazione = casella("EDenominazione", 250);
    ECF = casella("ECF", 16);
    EPiva = casella("EPiva", 11);
    for (QLineEdit* e : {EDenominazione, ECF, EPiva})
        obbligatoria(e);
    // Only these two boxes on this tab force capitals; the address and contact boxes keep what is
    // typed.
    ECF->setValidator(new ui::UpperCaseValidator(ECF));
    EPiva->setValidator(new ui::UpperCaseValidator(EPiva));
    auto* dati = new QGridLayout;
    dati->addWidget(ui::captionLabel(QStringLiteral("Denominazione"), EDenominazione), 0, 0);
    dati->addWidget(EDenominazione, 0, 1, 1, 3);
    dati->addWidget(ui::captionLabel(QStringLiteral("C. Fiscale"), ECF), 1, 0);
    dati->addWidget(ECF, 1, 1);
    dati->addWidget(ui::captionLabel(QStringLiteral("P. I.v.a."), EPiva), 1, 2);
    dati->addWidget(EPiva, 1, 3);
    v->addLayout(dati);

    auto* indirizzo = new QGroupBox(QStringLiteral("Indirizzo"));
    auto* gi = new QGridLayout(indirizzo);
    EIndirizzo = casella("EIndirizzo", 250);
    ECitta = casella("ECitta", 250);
    ECap = casella("ECap", 250);
    EProv = casella("EProv", 250);
    gi->addWidget(ui::captionLabel(QStringLiteral("Indirizzo"), EIndirizzo), 0, 0);
    gi->addWidget(EIndirizzo, 0, 1, 1, 3);
    gi->addWidget(ui::captionLabel(QStringLiteral("Città"), ECitta), 1, 0);
    gi->addWidget(ECitta, 1, 1, 1, 3);
    // The caption text is the column name itself, `O::CAP`.
    gi->addWidget(ui::captionLabel(O::CAP, ECap), 2, 0);
    gi->addWidget(ECap, 2, 1);
    gi->addWidget(ui::captionLabel(QStringLiteral("Prov./Stato"), EProv), 2, 2);
    gi->addWidget(EProv, 2, 3);
    v->addWidget(indirizzo);

    auto* contatti = new QGroupBox(QStringLiteral("Contatti"));
    auto* gc = new QGridLayout(contatti);
    ETelefono = casella("ETelefono", 20);
    EFax = casella("EFax", 20);
    EEmail = casella("EEmail", 250);
    EWeb = casella("EWeb", 500);
    gc->addWidget(ui::captionLabel(QStringLiteral("Telefono"), ETelefono), 0, 0);
    gc->addWidget(ETelefono, 0, 1);
    gc->addWidget(ui::captionLabel(QStringLiteral("Fax"), EFax), 0, 2);
    gc->addWidget(EFax, 0, 3);
    gc->addWidget(ui::captionLabel(QStringLiteral("E-Mail"), EEmail), 1, 0);
    gc->addWidget(EEmail, 1, 1, 1, 3);
    gc->addWidget(ui::captionLabel(QStringLiteral("Web"), EWeb), 2, 0);
    gc->addWidget(EWeb, 2, 1, 1, 3);
    v->addWidget(contatti);
    v->addStretch(1);
    return TSDatiAnagrafici;
}

QWidget* TFOpzioni::creaProfiloFatturazione()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TSProfiloFatturazione"));
    auto* g = new QGridLayout(pagina);

    // Surcharge.
    auto* rivalsa = new QGroupBox(QStringLiteral("Impostazioni Rivalsa"));
    auto* gr = new QVBoxLayout(rivalsa);
    auto* dicitura = new QGroupBox(QStringLiteral("Dicitura Rivalsa"));
    auto* gd = new QGridLayout(dicitura);
    RBRivalsa = radio("RBRivalsa", QStringLiteral("Usa dicitura \"Rivalsa\""));
    RBRivalsaPersonalizzata = radio("RBRivalsaPersonalizzata", QStringLiteral("Personalizzata"));
    ERivalsaPersonalizzata = casella("ERivalsaPersonalizzata", 60);
    ui::nameControl(ERivalsaPersonalizzata, QStringLiteral("Dicitura Rivalsa personalizzata"));
    // Each `QButtonGroup` is exclusive by default, so checking one radio of a pair unchecks the
    // other. The group is parented to the window and freed with it.
    auto* gruppoRivalsa = new QButtonGroup(this);
    gruppoRivalsa->addButton(RBRivalsa);
    gruppoRivalsa->addButton(RBRivalsaPersonalizzata);
    gd->addWidget(RBRivalsa, 0, 0, 1, 2);
    gd->addWidget(RBRivalsaPersonalizzata, 1, 0);
    gd->addWidget(ERivalsaPersonalizzata, 1, 1);
    gr->addWidget(dicitura);
    auto* aliquota = new QGroupBox(QStringLiteral("Aliquota Rivalsa"));
    auto* ga = new QGridLayout(aliquota);
    // Offered surcharge rates, bound as `Kind::Integer` in `collegaDati`.
    CBRivalsa = aliquote("CBRivalsa", {QStringLiteral("2"), QStringLiteral("4")});
    CBRivalsaRitenuta = new QCheckBox(QStringLiteral("Includi rivalsa nel calcolo della ritenuta d'acconto"));
    CBRivalsaRitenuta->setObjectName(QStringLiteral("CBRivalsaRitenuta"));
    CBRivalsaEsenteIva = new QCheckBox(QStringLiteral("Rivalsa esente IVA"));
    CBRivalsaEsenteIva->setObjectName(QStringLiteral("CBRivalsaEsenteIva"));
    ga->addWidget(ui::captionLabel(QStringLiteral("Aliquota rivalsa %"), CBRivalsa), 0, 0);
    ga->addWidget(CBRivalsa, 0, 1);
    ga->addWidget(CBRivalsaRitenuta, 1, 0, 1, 3);
    ga->addWidget(CBRivalsaEsenteIva, 2, 0, 1, 3);
    ga->setColumnStretch(2, 1);
    gr->addWidget(aliquota);
    g->addWidget(rivalsa, 0, 0, 2, 1);

    // Withholding tax.
    auto* ritenuta = new QGroupBox(QStringLiteral("Impostazioni Ritenuta Acconto"));
    auto* gt = new QGridLayout(ritenuta);
    DBCBPredRADoc = new QCheckBox(QStringLiteral("Predefinito"));
    DBCBPredRADoc->setObjectName(QStringLiteral("DBCBPredRADoc"));
    // Offered withholding rates and taxable shares, both bound as integers.
    CBAliquotaRitenuta = aliquote("CBAliquotaRitenuta", {"4", "10", "20", "23"});
    CBImponibileRitenuta = aliquote("CBImponibileRitenuta", {"50", "75", "100"});
    gt->addWidget(DBCBPredRADoc, 0, 0, 1, 3);
    gt->addWidget(ui::captionLabel(QStringLiteral("Aliquota ritenuta %"), CBAliquotaRitenuta), 1, 0);
    gt->addWidget(CBAliquotaRitenuta, 1, 1);
    gt->addWidget(ui::captionLabel(QStringLiteral("sul  %"), CBImponibileRitenuta), 2, 0);
    gt->addWidget(CBImponibileRitenuta, 2, 1);
    gt->addWidget(new QLabel(QStringLiteral("dell'imponibile")), 2, 2);
    ui::nameControl(CBImponibileRitenuta, QStringLiteral("Ritenuta d'acconto sul % dell'imponibile"));
    g->addWidget(ritenuta, 0, 1);

    // Second withholding.
    auto* trattenuta = new QGroupBox(QStringLiteral("Impostazioni altra Ritenuta/Trattenuta"));
    auto* gtr = new QGridLayout(trattenuta);
    DBCBPredTRDoc = new QCheckBox(QStringLiteral("Predefinito"));
    DBCBPredTRDoc->setObjectName(QStringLiteral("DBCBPredTRDoc"));
    RBTrattenuta = radio("RBTrattenuta", QStringLiteral("Usa dicitura \"Enasarco\""));
    RBTrattenutaPersonalizzata = radio("RBTrattenutaPersonalizzata", QStringLiteral("Personalizzata"));
    ETrattenutaPersonalizzata = casella("ETrattenutaPersonalizzata", 60);
    ui::nameControl(ETrattenutaPersonalizzata, QStringLiteral("Dicitura Enasarco personalizzata"));
    auto* gruppoTrattenuta = new QButtonGroup(this);
    gruppoTrattenuta->addButton(RBTrattenuta);
    gruppoTrattenuta->addButton(RBTrattenutaPersonalizzata);
    // These rates use a decimal comma, which is why `collegaDati` binds them as `Kind::Number` and
    // not as integers.
    CBAliquotaTrattenuta = aliquote("CBAliquotaTrattenuta", {"6,75", "9,19", "13,50"});
    CBImponibileTrattenuta = aliquote("CBImponibileTrattenuta", {"50", "75", "100"});
    gtr->addWidget(DBCBPredTRDoc, 0, 0, 1, 3);
    gtr->addWidget(RBTrattenuta, 1, 0, 1, 3);
    gtr->addWidget(RBTrattenutaPersonalizzata, 2, 0);
    gtr->addWidget(ETrattenutaPersonalizzata, 2, 1, 1, 2);
    gtr->addWidget(ui::captionLabel(QStringLiteral("Aliquota %"), CBAliquotaTrattenuta), 3, 0);
    gtr->addWidget(CBAliquotaTrattenuta, 3, 1);
    gtr->addWidget(ui::captionLabel(QStringLiteral("sul  %"), CBImponibileTrattenuta), 4, 0);
    gtr->addWidget(CBImponibileTrattenuta, 4, 1);
    gtr->addWidget(new QLabel(QStringLiteral("dell'imponibile")), 4, 2);
    ui::nameControl(CBAliquotaTrattenuta, QStringLiteral("Aliquota altra ritenuta %"));
    ui::nameControl(CBImponibileTrattenuta, QStringLiteral("Altra ritenuta sul % dell'imponibile"));
    g->addWidget(trattenuta, 1, 1);

    // VAT and document kinds.
    auto* iva = new QGroupBox(QStringLiteral("Impostazioni IVA"));
    auto* gi = new QHBoxLayout(iva);
    // The last item is text rather than a rate; `CBIva` is bound with the default kind, so
    // "Esente" is stored as typed.
    CBIva = aliquote("CBIva", {"22", "21", "20", "10", "4", "Esente"});
    // Digits only, not even backspace; "Esente" comes from the list.
    ui::acceptDigitsOnly(CBIva, false);
    gi->addWidget(ui::captionLabel(QStringLiteral("Aliquota IVA predefinita %"), CBIva));
    gi->addWidget(CBIva);
    gi->addStretch(1);
    g->addWidget(iva, 2, 0);

    auto* tipi = new QGroupBox(QStringLiteral("Tipologia documenti"));
    auto* gtp = new QHBoxLayout(tipi);
    RBFattura = radio("RBFattura", QStringLiteral("Fattura"));
    RBParcella = radio("RBParcella", QStringLiteral("Parcella"));
    auto* gruppoTipi = new QButtonGroup(this);
    gruppoTipi->addButton(RBFattura);
    gruppoTipi->addButton(RBParcella);
    gtp->addWidget(RBFattura);
    gtp->addWidget(RBParcella);
    gtp->addStretch(1);
    g->addWidget(tipi, 2, 1);
    g->setRowStretch(3, 1);

    // The label boxes follow their radios; a click, or a radio set through the accessibility bus, counts.
    for (QRadioButton* r : {RBRivalsa, RBRivalsaPersonalizzata, RBTrattenuta, RBTrattenutaPersonalizzata,
                            RBFattura, RBParcella}) {
        // A click marks a change even when the radio is already checked, and whatever the window's
        // visibility.
        connect(r, &QRadioButton::clicked, this, [this] { segnaModifica(); });
        // `toggled` fires for both radios of a pair, and also when `FormShow` checks them in code.
        // Both label boxes are re-enabled from the current state on every toggle, but only the
        // radio turning on, in a visible window, counts as a change, so `prepara` before `exec`
        // marks nothing.
        connect(r, &QRadioButton::toggled, this, [this](bool acceso) {
            ERivalsaPersonalizzata->setEnabled(RBRivalsaPersonalizzata->isChecked());
            ETrattenutaPersonalizzata->setEnabled(RBTrattenutaPersonalizzata->isChecked());
            if (acceso && isVisible())
                segnaModifica();
        });
    }
    return pagina;
}

QWidget* TFOpzioni::creaNotePredefinite()
{
    // Five note boxes. Index `i` matches column `NOTE_DOC<i>` in `collegaDati` and tab `i` in
    // `nominaNote`.
    TSNotePredefinite = new QWidget;
    TSNotePredefinite->setObjectName(QStringLiteral("TSNotePredefinite"));
    auto* v = new QVBoxLayout(TSNotePredefinite);
    v->addWidget(nota(NotaNote));
    PCNote = new QTabWidget;
    PCNote->setObjectName(QStringLiteral("PCNote"));
    const QStringList titoli = {QStringLiteral("Fattura"), QStringLiteral("Fattura proforma"),
                                QStringLiteral("Ricevuta Fiscale"), QStringLiteral("Preventivo"),
                                QStringLiteral("Nota Credito")};
    for (int i = 0; i < 5; ++i) {
        MNote[i] = new QPlainTextEdit;
        MNote[i]->setObjectName(QStringLiteral("MNoteDoc%1").arg(i));
        PCNote->addTab(MNote[i], titoli[i]);
    }
    // Names the boxes from the fixed titles now; `aggiornaDidascalieNote` renames them once the
    // stored document kind is known.
    nominaNote();
    v->addWidget(PCNote, 1);
    return TSNotePredefinite;
}

QWidget* TFOpzioni::creaBackup()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TSBackup"));
    auto* v = new QVBoxLayout(pagina);
    auto* gruppo = new QGroupBox(QStringLiteral("Backup Dati"));
    auto* h = new QHBoxLayout(gruppo);
    BEsporta =
        ui::commandButton(QStringLiteral("BEsporta"), QStringLiteral("Esporta Database"), QString(), 150);
    BImporta =
        ui::commandButton(QStringLiteral("BImporta"), QStringLiteral("Importa Database"), QString(), 150);
    h->addWidget(BEsporta);
    h->addWidget(BImporta);
    h->addStretch(1);
    v->addWidget(gruppo);
    v->addStretch(1);
    // Both buttons run inside `ui::guard`, the same wrapper `Apri` relies on to stop a throwing
    // `prepara` without ending the program.
    connect(BEsporta, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEsportaClick(); }); });
    connect(BImporta, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BImportaClick(); }); });
    return pagina;
}

QWidget* TFOpzioni::creaFatturaElettronica()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TSFatturaElettronica"));
    auto* v = new QVBoxLayout(pagina);
    v->addWidget(nota(QStringLiteral("Dati del cedente usati nel file XML della fattura elettronica.")));
    auto* g = new QGridLayout;

    // The lists show names; the row keeps the codes the e-invoice carries.
    const auto codici = [](const char* nome, const QList<QPair<QString, QString>>& voci) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(nome));
        for (const auto& [codice, testo] : voci)
            c->addItem(codice + QStringLiteral(" - ") + testo, codice);
        return c;
    };
    CBRegimeFiscale =
        codici("CBRegimeFiscale", {{QStringLiteral("RF01"), QStringLiteral("Ordinario")},
                                   {QStringLiteral("RF02"), QStringLiteral("Contribuenti minimi")},
                                   {QStringLiteral("RF19"), QStringLiteral("Regime forfettario")}});
    CBTipoRitenuta =
        codici("CBTipoRitenuta", {{QStringLiteral("RT01"), QStringLiteral("Persona fisica")},
                                  {QStringLiteral("RT02"), QStringLiteral("Persona giuridica")}});
    // Box lengths 2, 34 and 9 characters for causale, IBAN and the last sending number.
    ECausalePagamento = casella("ECausalePagamento", 2);
    EIban = casella("EIban", 34);
    EProgressivoInvio = casella("EProgressivoInvio", 9);
    for (QLineEdit* codice : {ECausalePagamento, EIban})
        codice->setValidator(new ui::UpperCaseValidator(codice));
    // Digits only, with no upper bound beyond the box's nine characters; an empty box is accepted
    // too.
    EProgressivoInvio->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EProgressivoInvio));

    g->addWidget(ui::captionLabel(QStringLiteral("Regime fiscale"), CBRegimeFiscale), 0, 0);
    g->addWidget(CBRegimeFiscale, 0, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("Tipo ritenuta"), CBTipoRitenuta), 1, 0);
    g->addWidget(CBTipoRitenuta, 1, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("Causale pagamento ritenuta"), ECausalePagamento), 2, 0);
    g->addWidget(ECausalePagamento, 2, 1, Qt::AlignLeft);
    g->addWidget(ui::captionLabel(QStringLiteral("IBAN"), EIban), 3, 0);
    g->addWidget(EIban, 3, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("Ultimo progressivo di invio"), EProgressivoInvio), 4, 0);
    g->addWidget(EProgressivoInvio, 4, 1, Qt::AlignLeft);
    ECausalePagamento->setFixedWidth(50);
    EProgressivoInvio->setFixedWidth(100);
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    v->addStretch(1);

    // These two lists are not bound through the binder. Each index change edits the row and writes
    // the chosen item's code.
    for (QComboBox* lista : {CBRegimeFiscale, CBTipoRitenuta}) {
        // Any way of choosing (mouse, keys, a screen reader) changes the row alike.
        connect(lista, &QComboBox::currentIndexChanged, this, [this, lista] {
            // Set while `mostraCodiciFatturaElettronica` positions the lists from the row, so
            // showing the stored code neither edits the row nor marks a change.
            if (m_mostraCodici)
                return;
            db::Dataset& o = m_dm.TOpzioni;
            o.edit();
            o.setValue(lista == CBRegimeFiscale ? O::REGIME_FISCALE : O::TIPO_RITENUTA, lista->currentData());
            segnaModifica();
        });
    }
    return pagina;
}

// Selects the list item whose data equals the stored code. An empty column shows RF01 or RT01
// without writing it. A code the list lacks gives `findData` -1, which `std::max` turns into item
// 0; for example, a stored "RF19" selects index 2, while an unknown "RF99" shows RF01.
void TFOpzioni::mostraCodiciFatturaElettronica()
{
    m_mostraCodici = true;
    const auto mostra = [this](QComboBox* lista, const QString& campo, const QString& predefinito) {
        QString codice = m_dm.TOpzioni.value(campo).toString();
        if (codice.isEmpty())
            codice = predefinito;
        lista->setCurrentIndex(std::max(0, lista->findData(codice)));
    };
    mostra(CBRegimeFiscale, O::REGIME_FISCALE, QStringLiteral("RF01"));
    mostra(CBTipoRitenuta, O::TIPO_RITENUTA, QStringLiteral("RT01"));
    m_mostraCodici = false;
}

QWidget* TFOpzioni::creaStampa()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TSStampa"));
    auto* v = new QVBoxLayout(pagina);
    auto* stampa = new QGroupBox(QStringLiteral("Stampa fatture"));
    auto* vs = new QVBoxLayout(stampa);

    auto* tipo = new QGroupBox(QStringLiteral("Tipologia report di stampa documenti"));
    auto* gt = new QGridLayout(tipo);
    RBClassico = radio("RBClassico", QStringLiteral("Standard"));
    RBDettagliata = radio("RBDettagliata", QStringLiteral("Esteso"));
    RBPersonalizzato = radio("RBPersonalizzato", QStringLiteral("Personalizzato"));
    // The button ids 0, 1 and 2 are the values `SalvaImpostazioni` writes into `TIPO_REPORT` and
    // `FormShow` reads back.
    m_report = new QButtonGroup(this);
    m_report->addButton(RBClassico, 0);
    m_report->addButton(RBDettagliata, 1);
    m_report->addButton(RBPersonalizzato, 2);
    BRichiediReport = ui::commandButton(QStringLiteral("BRichiediReport"),
                                        QStringLiteral("Richiedi report di stampa personalizzato"));
    gt->addWidget(RBClassico, 0, 0);
    gt->addWidget(nota(QStringLiteral("Nelle righe del documento mostra solo descrizione e importo.")), 0, 1);
    gt->addWidget(RBDettagliata, 1, 0);
    gt->addWidget(nota(QStringLiteral(
                      "Nelle righe del documento mostra codice, descrizione, quantità, prezzo e importo.")),
                  1, 1);
    gt->addWidget(RBPersonalizzato, 2, 0);
    gt->addWidget(BRichiediReport, 2, 1, Qt::AlignLeft);
    gt->setColumnStretch(1, 1);
    vs->addWidget(tipo);

    auto* intestazioni = new QHBoxLayout;
    auto* automatica = new QGroupBox;
    auto* ga = new QGridLayout(automatica);
    RBSAutomatica = radio("RBSAutomatica", QStringLiteral("Automatica"));
    ELogo = casella("ELogo", 250);
    // Read-only: the name is filled by `BCaricaLogoClick` through `NOMELOGO` and cleared by
    // `BEliminaLogoClick`.
    ELogo->setReadOnly(true);
    BCaricaLogo = ui::commandButton(QStringLiteral("BCaricaLogo"), QStringLiteral("Carica Logo"));
    BEliminaLogo = ui::commandButton(QStringLiteral("BEliminaLogo"), QStringLiteral("Elimina Logo"));
    DBImgLogo = new QLabel;
    DBImgLogo->setObjectName(QStringLiteral("DBImgLogo"));
    // A fixed 160×70 frame. `setScaledContents` stretches any logo to fill it, without keeping the
    // aspect ratio.
    DBImgLogo->setFixedSize(160, 70);
    DBImgLogo->setFrameShape(QFrame::StyledPanel);
    DBImgLogo->setScaledContents(true);
    DBImgLogo->setAccessibleName(QStringLiteral("Anteprima del logo"));
    ga->addWidget(RBSAutomatica, 0, 0, 1, 2);
    ga->addWidget(nota(QStringLiteral("Questa opzione imposterà automaticamente tutti i campi necessari per "
                                      "l'intestazione nei documenti.")),
                  1, 0, 1, 2);
    ga->addWidget(ui::captionLabel(QStringLiteral("Logo"), ELogo), 2, 0);
    ga->addWidget(ELogo, 2, 1);
    auto* pulsantiLogo = new QHBoxLayout;
    pulsantiLogo->addWidget(BCaricaLogo);
    pulsantiLogo->addWidget(BEliminaLogo);
    ga->addLayout(pulsantiLogo, 3, 0, 1, 2);
    ga->addWidget(DBImgLogo, 4, 0, 1, 2, Qt::AlignLeft);
    intestazioni->addWidget(automatica, 1);

    auto* nessuna = new QGroupBox;
    auto* gn = new QGridLayout(nessuna);
    RBNessunaIntestazione = radio("RBNessunaIntestazione", QStringLiteral("Nessuna Intestazione"));
    ESuperiore = casella("ESuperiore", 9);
    EInferiore = casella("EInferiore", 9);
    ESinistro = casella("ESinistro", 9);
    EDestro = casella("EDestro", 9);
    gn->addWidget(RBNessunaIntestazione, 0, 0, 1, 2);
    gn->addWidget(nota(QStringLiteral("Nel caso di carta intestata è possibile omettere l'intestazione "
                                      "lasciando i giusti spazi nei margini superiori.")),
                  1, 0, 1, 2);
    const QList<QPair<QString, QLineEdit*>> margini = {{QStringLiteral("Superiore (mm)"), ESuperiore},
                                                       {QStringLiteral("Inferiore (mm)"), EInferiore},
                                                       {QStringLiteral("Sinistro (mm)"), ESinistro},
                                                       {QStringLiteral("Destro (mm)"), EDestro}};
    for (int i = 0; i < margini.size(); ++i) {
        gn->addWidget(ui::captionLabel(margini[i].first, margini[i].second), 2 + i, 0);
        gn->addWidget(margini[i].second, 2 + i, 1);
    }
    // Pushes the margin rows to the top of the group.
    gn->setRowStretch(6, 1);
    intestazioni->addWidget(nessuna, 1);
    vs->addLayout(intestazioni);
    v->addWidget(stampa);
    v->addStretch(1);

    // The two heading modes exclude each other; choosing the one already chosen changes nothing.
    auto* gruppo = new QButtonGroup(this);
    gruppo->addButton(RBSAutomatica);
    gruppo->addButton(RBNessunaIntestazione);
    // One connection covers both heading radios, since `toggled` fires for the one turning off as
    // well as the one turning on.
    connect(RBSAutomatica, &QRadioButton::toggled, this, [this] {
        aggiornaIntestazione();
        if (isVisible())
            segnaModifica();
    });
    connect(BCaricaLogo, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BCaricaLogoClick(); }); });
    connect(BEliminaLogo, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEliminaLogoClick(); }); });
    connect(BRichiediReport, &QPushButton::clicked, this,
            [this] { m_dialogs.openUrl(indirizzoRichiestaReport()); });
    return pagina;
}

// ---------------------------------------------------------------------------------------------------------
// Data

void TFOpzioni::collegaDati()
{
    // The binder writes each bound control's value into `TOpzioni` and emits `userChanged` with
    // the column name when the user changes one.
    m_binder = new ui::FieldBinder(m_dm.TOpzioni, m_dialogs, this);
    const QList<QPair<QLineEdit*, QString>> testi = {
        {EDenominazione, O::RAGIONE_SOCIALE},
        {ECF, O::CFISCALE},
        {EPiva, O::PIVA},
        {EIndirizzo, O::INDIRIZZO},
        {ECitta, O::CITTA},
        {ECap, O::CAP},
        {EProv, O::PROVINCIA},
        {ETelefono, O::TEL1},
        {EFax, O::FAX},
        {EEmail, O::EMAIL},
        {EWeb, O::WEB},
        {ERivalsaPersonalizzata, O::RIVALSAPERSONALIZZATA},
        {ETrattenutaPersonalizzata, O::TRATTENUTAPERSONALIZZATA},
        {ELogo, O::NOMELOGO},
    };
    // Text boxes use the binder's default kind.
    for (const auto& [box, campo] : testi)
        m_binder->bind(box, campo);
    const QList<QPair<QLineEdit*, QString>> margini = {{ESuperiore, O::MARGINESUPERIORE},
                                                       {EInferiore, O::MARGINEINFERIORE},
                                                       {ESinistro, O::MARGINESINISTRO},
                                                       {EDestro, O::MARGINEDESTRO}};
    // Margins in millimetres are stored as integers.
    for (const auto& [box, campo] : margini)
        m_binder->bind(box, campo, Kind::Integer);
    m_binder->bind(CBRivalsa, O::ALIQUOTARIVALSA, Kind::Integer);
    m_binder->bind(CBRivalsaRitenuta, O::RIVALSARITENUTAACCONTO);
    m_binder->bind(CBRivalsaEsenteIva, O::RIVALSAESENTEIVA);
    m_binder->bind(DBCBPredRADoc, O::RITENUTAACCONTOPREDDOC);
    m_binder->bind(CBAliquotaRitenuta, O::RITENUTAACCONTOPERCENTUALE, Kind::Integer);
    m_binder->bind(CBImponibileRitenuta, O::RITENUTAACCONTOSUIMPONIBILE, Kind::Integer);
    m_binder->bind(DBCBPredTRDoc, O::TRATTENUTAPREDDOC);
    m_binder->bind(CBAliquotaTrattenuta, O::TRATTENUTAPERCENTUALE, Kind::Number);
    m_binder->bind(CBImponibileTrattenuta, O::TRATTENUTASUIMPONIBILE, Kind::Number);
    m_binder->bind(CBIva, O::IVAPREDEFINITA);
    // Binds `MNote[0]` to `NOTE_DOC0` through `MNote[4]` to `NOTE_DOC4`.
    for (int i = 0; i < 5; ++i)
        m_binder->bind(MNote[i], QStringLiteral("NOTE_DOC%1").arg(i));
    m_binder->bind(ECausalePagamento, O::CAUSALE_PAGAMENTO);
    m_binder->bind(EIban, O::IBAN);
    m_binder->bind(EProgressivoInvio, O::PROGRESSIVO_INVIO, Kind::Integer);

    // The two "Predefinito" boxes and the default lists are kept with the row but do not count as a
    // change: closing without "Salva" drops them without asking.
    static const QStringList nonContano = {O::RITENUTAACCONTOPREDDOC, O::TRATTENUTAPREDDOC};
    // Every user change marks the window changed except the two "Predefinito" boxes in
    // `nonContano`.
    connect(m_binder, &ui::FieldBinder::userChanged, this, [this](const QString& campo) {
        if (!nonContano.contains(campo))
            segnaModifica();
    });
    // The column name is compared without regard to case. Any write to `LOGO`, from loading,
    // clearing or a reload, redraws the preview, so the logo handlers never call
    // `aggiornaAnteprimaLogo` themselves.
    connect(&m_dm.TOpzioni, &db::Dataset::fieldChanged, this, [this](const QString& campo) {
        if (campo.compare(O::LOGO, Qt::CaseInsensitive) == 0)
            aggiornaAnteprimaLogo();
    });
    connect(&m_dm.TOpzioni, &db::Dataset::reloaded, this, [this] { aggiornaAnteprimaLogo(); });
}

// A pending edit is dropped before the transaction ends. The open `TSTOpzioni` transaction is
// committed and a new one started, so `refresh` reads the row as it is stored now. An empty table
// throws, and the binder and the logo preview are refreshed only once a current record exists.
void TFOpzioni::rileggiRiga()
{
    // Another transaction (the password's, another workstation's) may have changed the row since it was
    // read, and an edit based on the old snapshot would fail or write the old values back.
    db::Dataset& opzioni = m_dm.TOpzioni;
    opzioni.cancel();
    if (m_dm.TSTOpzioni.isActive())
        m_dm.TSTOpzioni.commit();
    m_dm.TSTOpzioni.start();
    opzioni.refresh();
    if (opzioni.isEmpty())
        throw db::DbError(QStringLiteral("La riga delle impostazioni non è presente in archivio."));
    opzioni.first();
    m_binder->refresh();
    aggiornaAnteprimaLogo();
}

// A `DbError` from `rileggiRiga`, or from either list, stops here; `Apri`'s guard then leaves
// `pronta` false and the window is never shown.
void TFOpzioni::prepara()
{
    rileggiRiga();

    // Creation: the two lists and their default lists; then the first tab.
    m_pagamenti->apri();
    m_suffissi->apri();
    PCOpzioni->setCurrentWidget(TSDatiAnagrafici);
    // The user starts typing the company's name, the first thing a new archive needs.
    EDenominazione->setFocus();
    // Last, so the radios and `m_invariato` reflect the row just read.
    FormShow();
}

// Each radio pair follows its column: 1 picks the alternative and anything else the first choice.
// `RBPersonalizzato` is enabled only when `percorsoModello` returns a non-empty path for
// "rep_pers.ffr". A stored report value of 2 still checks it even when it is disabled.
void TFOpzioni::FormShow()
{
    const db::Dataset& o = m_dm.TOpzioni;
    (valore(o, O::RIVALSA_DICITURA) == 1 ? RBRivalsaPersonalizzata : RBRivalsa)->setChecked(true);
    (valore(o, O::TRATTENUTA_DICITURA) == 1 ? RBTrattenutaPersonalizzata : RBTrattenuta)->setChecked(true);
    (valore(o, O::TIPOSTAMPA) == 1 ? RBNessunaIntestazione : RBSAutomatica)->setChecked(true);
    (valore(o, O::TIPODOC) == 1 ? RBParcella : RBFattura)->setChecked(true);
    // The enabled state must be set before the report radio is checked, which comes next.
    RBPersonalizzato->setEnabled(!m_dm.percorsoModello(QStringLiteral("rep_pers.ffr")).isEmpty());
    const int report = valore(o, O::TIPO_REPORT);
    (report == 2 ? RBPersonalizzato : report == 1 ? RBDettagliata : RBClassico)->setChecked(true);
    // Set explicitly because checking a radio that is already checked emits no `toggled`, so the
    // handler in `creaProfiloFatturazione` would not run.
    ERivalsaPersonalizzata->setEnabled(RBRivalsaPersonalizzata->isChecked());
    ETrattenutaPersonalizzata->setEnabled(RBTrattenutaPersonalizzata->isChecked());
    aggiornaIntestazione();
    aggiornaDidascalieNote();
    mostraCodiciFatturaElettronica();
    // Set last, after every `setChecked` above, so nothing those calls set off leaves the window
    // marked changed.
    m_invariato = true;
}

// The automatic heading enables the logo controls; no heading enables the four margin boxes
// instead. The two sets are never enabled together.
void TFOpzioni::aggiornaIntestazione()
{
    const bool automatica = RBSAutomatica->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ELogo), static_cast<QWidget*>(DBImgLogo),
                       static_cast<QWidget*>(BCaricaLogo), static_cast<QWidget*>(BEliminaLogo)})
        w->setEnabled(automatica);
    for (QLineEdit* e : {ESuperiore, EInferiore, ESinistro, EDestro})
        e->setEnabled(!automatica);
}

void TFOpzioni::aggiornaDidascalieNote()
{
    // The stored mode names the kinds, not the radio chosen and not yet saved.
    const bool parcella = valore(m_dm.TOpzioni, O::TIPODOC) == 1;
    // Only sub-tabs 0 and 1 change with the document kind; the other three keep their titles.
    PCNote->setTabText(0, parcella ? QStringLiteral("Parcella") : QStringLiteral("Fattura"));
    PCNote->setTabText(1, parcella ? QStringLiteral("Preannuncio di Parcella")
                                   : QStringLiteral("Fattura Proforma"));
    nominaNote();
}

void TFOpzioni::nominaNote()
{
    // A notes box has no caption of its own: its sub-tab names it.
    for (int i = 0; i < 5; ++i)
        MNote[i]->setAccessibleName(QStringLiteral("Note predefinite: ") + PCNote->tabText(i));
}

// A dataset that is closed or has no current record leaves the pixmap null, which clears the
// label. Data that `loadFromData` cannot decode also gives an empty preview.
void TFOpzioni::aggiornaAnteprimaLogo()
{
    QPixmap logo;
    if (m_dm.TOpzioni.isOpen() && m_dm.TOpzioni.recordIndex() >= 0)
        logo.loadFromData(m_dm.TOpzioni.value(O::LOGO).toByteArray());
    DBImgLogo->setPixmap(logo);
}

// An empty name means the file dialog was cancelled and nothing changes. An unreadable file throws
// `DbError`, which the button's `ui::guard` handles, before the row is edited.
void TFOpzioni::BCaricaLogoClick()
{
    const QString file =
        m_dialogs.openFile(QStringLiteral("Carica Logo"),
                           QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"), QString());
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Impossibile leggere il file %1: %2").arg(file, f.errorString()));
    db::Dataset& o = m_dm.TOpzioni;
    o.edit();
    o.setValue(O::NOMELOGO, QFileInfo(file).fileName());
    // The whole file is stored as bytes; this write also redraws the preview through the
    // `fieldChanged` connection.
    o.setValue(O::LOGO, f.readAll());
    segnaModifica();
}

// Both columns become NULL, which also empties the preview through `fieldChanged`.
void TFOpzioni::BEliminaLogoClick()
{
    db::Dataset& o = m_dm.TOpzioni;
    o.edit();
    o.setValue(O::NOMELOGO, QVariant());
    o.setValue(O::LOGO, QVariant());
    segnaModifica();
}

void TFOpzioni::BEsportaClick()
{
    Archivio::esportaDatabase(m_dm, m_dialogs);
}

void TFOpzioni::BImportaClick()
{
    // The lists, the boxes and the preview are reread whatever the outcome, since the attached
    // archive may have changed either way.
    const bool ripristinato = Archivio::importaDatabase(m_dm, m_dialogs);
    // The window's own lists and boxes follow the archive now attached, restored or not.
    m_pagamenti->riapri();
    m_suffissi->riapri();
    m_binder->refresh();
    aggiornaAnteprimaLogo();
    // Only after a real restore are the radios reapplied from the restored row and the window
    // marked unchanged again by `FormShow`.
    if (ripristinato) {
        m_ripristinato = true;
        FormShow();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Saving and closing

bool TFOpzioni::SalvaImpostazioni()
{
    // 1. The value being typed goes into the row.
    if (!ui::commitTypedValue(this))
        return false;
    // Focus leaves the box just committed. The checks below may move it again to the box that
    // needs filling.
    PCOpzioni->setFocus();
    db::Dataset& o = m_dm.TOpzioni;
    // 2.
    o.edit();
    // 3 and 4. The company must be named and identified.
    if (o.value(O::RAGIONE_SOCIALE).toString().isEmpty()) {
        m_dialogs.info(QStringLiteral("Attenzione! Inserire i dati relativi alla denominazione."));
        PCOpzioni->setCurrentWidget(TSDatiAnagrafici);
        EDenominazione->setFocus();
        return false;
    }
    // Either identifier is enough: a codice fiscale with an empty partita IVA passes, and only
    // both empty stop the save.
    if (o.value(O::CFISCALE).toString().isEmpty() && o.value(O::PIVA).toString().isEmpty()) {
        m_dialogs.info(
            QStringLiteral("Attenzione! Inserire i dati relativi al codice fiscale e alla partita iva."));
        PCOpzioni->setCurrentWidget(TSDatiAnagrafici);
        ECF->setFocus();
        return false;
    }
    // 5. The radios become column values only now.
    o.setValue(O::RIVALSA_DICITURA, RBRivalsa->isChecked() ? 0 : 1);
    o.setValue(O::TIPOSTAMPA, RBSAutomatica->isChecked() ? 0 : 1);
    o.setValue(O::TIPODOC, RBFattura->isChecked() ? 0 : 1);
    o.setValue(O::TRATTENUTA_DICITURA, RBTrattenuta->isChecked() ? 0 : 1);
    // `checkedId` is -1 when no report radio is checked; `TIPO_REPORT` then keeps its stored
    // value.
    if (m_report->checkedId() >= 0)
        o.setValue(O::TIPO_REPORT, m_report->checkedId());
    // 6. The row, and a payment method still being entered.
    o.post();
    m_pagamenti->salvaInSospeso();
    // 7.
    m_chiusuraConsentita = true;
    close();
    return true;
}

void TFOpzioni::BSalvaClick()
{
    m_invariato = true;
    // `saveOrReload` runs the save. The second callback rereads the row and reapplies the radios,
    // dropping this window's values, when the user chooses to reload.
    ui::saveOrReload(
        m_dialogs, kModificateAltrove, [this] { return SalvaImpostazioni(); },
        [this] {
            rileggiRiga();
            FormShow();
        });
}

void TFOpzioni::BAnnullaClick()
{
    // On the first start, cancelling ends the program. Pending changes in the row and both lists
    // are dropped, and the close is allowed without a question.
    if (PrimoAvvio) {
        // Without settings there is nothing to go on with.
        m_terminaProgramma = true;
        annullaModifiche();
        m_chiusuraConsentita = true;
        close();
        return;
    }
    // Marked unchanged, so `close()` reaches `mayClose` with no change to ask about.
    m_invariato = true;
    close();
}

// Drops the row's pending edit and any entry still being typed in either list.
void TFOpzioni::annullaModifiche()
{
    m_dm.TOpzioni.cancel();
    m_pagamenti->annullaInSospeso();
    m_suffissi->annullaInSospeso();
}

bool TFOpzioni::puoChiudere()
{
    // `mayClose` receives the changed flag, the question, the save callback and the discard
    // callback. On the first start, discarding real changes also ends the program.
    const bool chiude = ui::mayClose(
        m_dialogs, !m_invariato, DomandaChiusura, [this] { return SalvaImpostazioni(); },
        [this] {
            annullaModifiche();
            if (!m_invariato && PrimoAvvio)
                m_terminaProgramma = true;
        },
        false);
    return chiude;
}

void TFOpzioni::closeEvent(QCloseEvent* event)
{
    // A save or a first-start cancel sets `m_chiusuraConsentita` beforehand. Otherwise the close
    // rule decides, and a refusal keeps the window open.
    if (!m_chiusuraConsentita && !puoChiudere()) {
        event->ignore();
        return;
    }
    m_chiusuraConsentita = true;
    event->accept();
    // `exec` always ends with `Accepted`; the caller learns what happened from `terminaProgramma`,
    // not from the result.
    done(QDialog::Accepted);
}

// `QDialog`'s own `reject` would end `exec` without a close event, skipping the save question in
// `closeEvent`.
void TFOpzioni::reject()
{
    // Escape closes through the close rule, like the title bar's close button.
    close();
}

bool TFOpzioni::Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, bool primoAvvio)
{
    // Created on the stack, so the window and its lists are destroyed when `Apri` returns.
    TFOpzioni finestra(dm, dialogs, parent);
    finestra.PrimoAvvio = primoAvvio;
    bool pronta = false;
    ui::guard(dialogs, [&] {
        finestra.prepara();
        pronta = true;
    });
    // A failing `prepara` has already been reported by the guard; the program goes on without the
    // settings window.
    if (!pronta)
        return true;
    // Centred on the available area of the screen the window is on, when Qt reports one.
    if (QScreen* schermo = finestra.screen())
        finestra.move(schermo->availableGeometry().center() - finestra.rect().center());
    finestra.exec();
    // True means the program continues; false comes only from the first-start paths that set
    // `m_terminaProgramma`.
    return !finestra.terminaProgramma();
}
