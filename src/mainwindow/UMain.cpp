/*
 * The main window builds a banner, four tabbed pages and a strip, and drives two document lists:
 * QFatture, its own query of recent rows shown on Home, and the shared m_dm.TFatture, which
 * FiltraDocumenti narrows on Documenti. m_primaVolta orders start-up. Until the first showEvent
 * runs FormShow, tab changes load no data; FormShow then sets the period, restores grid layouts,
 * may ask for company data and loads every list. The customers and articles pages are built on
 * first need, and closing builds any missing one so all five grid layouts are stored. Each
 * document editor lives on the stack for one apriEditor call, and the lists are read again
 * afterwards.
 */
#include "mainwindow/UMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "ui/Controls.h"
#include "ui/CsvExport.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/LazyIcon.h"
#include "platform/FileVersion.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "documents/Currency.h"
#include "documents/UFattura.h"
#include "fatturapa/EsportaFattura.h"
#include "mainwindow/FatturatoMensile.h"
#include "mainwindow/GraficoFatturato.h"
#include "masterdata/PaginaArticoli.h"
#include "masterdata/PaginaClienti.h"
#include "masterdata/PannelloPromemoria.h"
#include "masterdata/UElencoArticoli.h"
#include "masterdata/UElencoClienti.h"
#include "printing/ElencoReport.h"

namespace {

using Colonna = db::DatasetModel::Column;

const QString kSito = QStringLiteral("https://www.brevora.it");

db::Dataset::Options opzioniRecenti()
{
    db::Dataset::Options o;
    // The paid flag is applied and committed by the list itself.
    o.autoCommit = false;
    o.emptyAsNull = false;
    return o;
}

// Rows whose DATA falls in the last 30 days before CURRENT_TIMESTAMP, as the Home panel title
// says; NUMERO comes back as number and suffix joined, which is what the recent grid shows.
const QString kSelectRecenti = QStringLiteral(
    "SELECT ID, RND, ID_CLIENTE, NUMERO || '' || SUFFISSO AS NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, "
    "INDIRIZZO, "
    "CITTA, PROVINCIA, CAP, PIVA, CFISCALE, NOTE, BANCA, MOD_PAGAMENTO, IMPONIBILE, IMPOSTAPERC, IMPOSTA, "
    "IMPORTO, "
    "SALDATO, RIVALSACK, RIVALSAVATOT, RIVALSAPERC, SPESEANTICIPATECK, SPESEANTICIPATE, RITENUTAACCCK, "
    "RITENUTAACCPERC, RITENUTAACCSUL, RITENUTATOTALE, LEGGEESENZIONE, IMPORTOTOTALE, TIPODOC "
    "FROM TFATTURE WHERE DATA >= CURRENT_TIMESTAMP - 30");

// A picture drawn from an SVG resource, stretched to the widget.
class Immagine : public QWidget
{
public:
    // The SVG resource is loaded once, when the widget is made; each paint only renders it.
    Immagine(const QString& risorsa, QWidget* parent = nullptr) : QWidget(parent), m_svg(risorsa) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_svg.render(&p, rect());
    }

private:
    QSvgRenderer m_svg;
};

QLabel* titoloPannello(const QString& testo)
{
    auto* l = new QLabel(testo);
    l->setObjectName(QStringLiteral("TitoloPannello"));
    // The style sheet is set on the label alone, so the heading colours reach no other widget.
    l->setStyleSheet(
        QStringLiteral("QLabel { background: #0B5C7A; color: white; font-weight: bold; padding: 5px 8px; }"));
    return l;
}

// The strip writes a sum as the euro sign followed by the signed number, "€ -1.234,50".
QString euro(const Currency& somma)
{
    return formatCurrency(somma, platform::MoneyForm::SignedNumber);
}

} // namespace

// The pictures live in a static library, whose resources must be registered by hand.
static void inizializzaRisorse()
{
    Q_INIT_RESOURCE(brevora);
}

TFMain::TFMain(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      QFatture(dm.TSDatabase, kSelectRecenti, QStringLiteral("TFATTURE"), opzioniRecenti()), m_dm(dm),
      m_dialogs(dialogs)
{
    // Runs before the window icon and the pictures below read their resources.
    inizializzaRisorse();
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Brevora"));
    setWindowIcon(ui::lazyIcon(QStringLiteral(":/icons/brevora.svg")));
    setMinimumSize(950, 650);

    // CLC_NOMEDOCUMENTO is not read from the query: QFattureCalcFields computes it for each record
    // from TIPODOC.
    QFatture.addCalculatedField(QStringLiteral("CLC_NOMEDOCUMENTO"));
    QFatture.onCalcFields = [this](db::Dataset::Record& r) { QFattureCalcFields(r); };

    // Every editor this window opens goes through apriEditor, so replacing it changes how all of
    // them are opened.
    apriEditor = [](TFFattura& editor, const QString& rnd, int tipo) { editor.ApriDocumento(rnd, tipo); };

    // The window is put together from the top down: a widget added to a parent that is already in the
    // window is set up once, while a finished page added at the end had its whole tree set up again.
    auto* centro = new QWidget;
    setCentralWidget(centro);
    auto* v = new QVBoxLayout(centro);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Banner, tab pages and strip are stacked top to bottom with no margins or spacing between
    // them.
    v->addWidget(creaBanner());

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tab icons are drawn at 32 pixels, and the tab bar's sheet gives each tab a height of at
    // least 35 pixels.
    PageControl1->setIconSize(QSize(32, 32));
    // On the tab bar only: a style sheet on the tab widget would restyle every control of every page, which
    // took a good part of building the main window.
    PageControl1->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 35px; padding: 2px 14px; }"));
    PageControl1->setDocumentMode(true);
    v->addWidget(PageControl1, 1);
    // Each call appends the next tab, so the indexes follow the call order: Home 0, Documenti 1,
    // Clienti 2, Servizi/Articoli 3, which are the numbers the currentChanged handler switches on.
    const auto pagina = [this](const QString& nome, const QString& icona, const QString& titolo) {
        auto* p = new QWidget;
        p->setObjectName(nome);
        PageControl1->addTab(p, ui::lazyIcon(icona), titolo);
        return p;
    };
    TabSheet5 = pagina(QStringLiteral("TabSheet5"), QStringLiteral(":/icons/home.svg"), QStringLiteral("Home"));
    creaHome(TabSheet5);
    Documenti = pagina(QStringLiteral("Documenti"), QStringLiteral(":/icons/documenti.svg"),
                       QStringLiteral("Documenti"));
    creaDocumenti(Documenti);
    // The customers and the articles get their page the first time it is needed (shown, printed, closed):
    // most sessions start at Home, and building them took a good part of the start.
    TabSheet2 = pagina(QStringLiteral("TabSheet2"), QStringLiteral(":/icons/clienti.svg"), QStringLiteral("Clienti"));
    TabSheet3 = pagina(QStringLiteral("TabSheet3"), QStringLiteral(":/icons/articoli.svg"),
                       QStringLiteral("Servizi/Articoli"));
    // The placeholders get a margin-free layout now; inserisciPagina later adds the real page to
    // it.
    for (QWidget* segnaposto : {TabSheet2, TabSheet3}) {
        auto* l = new QVBoxLayout(segnaposto);
        l->setContentsMargins(0, 0, 0, 0);
    }
    v->addWidget(creaStriscia());

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int pagina) {
        ui::guard(m_dialogs, [&] {
            // Tabs 2 and 3 are built on entering them, before the exit or show steps touch the
            // page.
            if (pagina == 2)
                paginaClienti();
            else if (pagina == 3)
                paginaArticoli();
            // Leaving the customers page empties its search box, which lifts the search filter.
            if (m_paginaPrecedente == 2 && pagina != 2 && m_paginaClienti)
                m_paginaClienti->TabSheet2Exit();
            // Recorded before the early return, so leaving the customers page empties its search
            // box even before FormShow has run.
            m_paginaPrecedente = pagina;
            // Before FormShow has run, a tab change loads no data; FormShow loads it itself.
            if (m_primaVolta)
                return;
            switch (pagina) {
            case 0:
                TabSheet5Show();
                break;
            case 1:
                DocumentiShow();
                break;
            case 2:
                // Goes through the accessor, which returns the page already built above.
                paginaClienti()->TabSheet2Show();
                break;
            case 3:
                paginaArticoli()->TabSheet3Show();
                break;
            default:
                break;
            }
        });
    });
    collegaScorciatoie();

    // "Stampa" of the three lists prints what each tab shows, with its filter.
    stampaDocumenti = [this] {
        // Everything is read at the moment of printing, including the check box captions that
        // ImpostaNomiDocumenti may have renamed.
        FiltroDocumenti filtro;
        filtro.ricerca = ECercaFatture->text();
        filtro.nomeFattura = CBFattura->text();
        filtro.nomeProforma = CBFatturaProforma->text();
        filtro.fattura = CBFattura->isChecked();
        filtro.proforma = CBFatturaProforma->isChecked();
        filtro.ricevuta = CBRicevuta->isChecked();
        filtro.preventivo = CBPreventivo->isChecked();
        filtro.notaCredito = CBNotaCredito->isChecked();
        filtro.stato = RGStato->checkedId();
        filtro.dal = DTStartF->date();
        filtro.al = DTStopF->date();
        StampaElencoDocumenti(m_dm, m_dialogs, filtro, this);
    };

    // The version of the running program, which its own file records; reading the file back scanned the
    // whole executable at every start.
    LVersione->setText(QStringLiteral("Brevora ") + platform::FileVersion::ownVersion());
}

TFMain::~TFMain() = default;

// ---------------------------------------------------------------------------------------------------------
// Layout

QWidget* TFMain::creaBanner()
{
    // The banner picture is also the parent of the logo and the buttons, which its layout places
    // over it.
    auto* banner = new Immagine(QStringLiteral(":/images/banner.svg"));
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setFixedHeight(64);
    auto* h = new QHBoxLayout(banner);
    h->setContentsMargins(16, 8, 12, 8);
    auto* logo = new Immagine(QStringLiteral(":/images/logo.svg"));
    logo->setFixedSize(200, 48);
    h->addWidget(logo);
    h->addStretch(1);
    auto bottone = [&](const QString& nome, const QString& suggerimento, const QString& icona) {
        auto* b = new QToolButton;
        b->setObjectName(nome);
        b->setToolTip(suggerimento);
        // The buttons show only an icon, so the tooltip text is also given as the accessible name.
        b->setAccessibleName(suggerimento);
        b->setIcon(ui::lazyIcon(icona));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 6px; border-radius: 4px; }"
                                        "QToolButton:hover { background: rgba(255,255,255,40); }"));
        h->addWidget(b);
        return b;
    };
    suiButton4 = bottone(QStringLiteral("suiButton4"), QStringLiteral("Impostazioni"),
                         QStringLiteral(":/icons/impostazioni.svg"));
    BVerificaAggiornamenti =
        bottone(QStringLiteral("BVerificaAggiornamenti"), QStringLiteral("Aggiornamenti"),
                QStringLiteral(":/icons/aggiornamenti.svg"));
    suiButton3 = bottone(QStringLiteral("suiButton3"), QStringLiteral("Informazioni"),
                         QStringLiteral(":/icons/informazioni.svg"));
    connect(suiButton4, &QToolButton::clicked, this, [this] {
        ui::guard(m_dialogs, [this] {
            // When no settings opener is set, the button does nothing.
            if (!apriImpostazioni)
                return;
            // The argument is false here; FormShow passes true on a first start and quits when
            // that call returns false.
            apriImpostazioni(false);
            // Home is read again first, so the recent list and the chart follow whatever the
            // settings changed.
            TabSheet5Show();
            ImpostaNomiDocumenti();
            // The window may have restored another archive: the reminders and the document totals are read
            // again too, so no list goes on showing rows of the database that was replaced.
            PPromemoria->applicaFiltroERicarica();
            FiltraDocumenti();
        });
    });
    // Each of these banner actions is optional, and an unset one leaves its button without effect.
    connect(BVerificaAggiornamenti, &QToolButton::clicked, this, [this] {
        if (verificaAggiornamenti)
            ui::guard(m_dialogs, verificaAggiornamenti);
    });
    connect(suiButton3, &QToolButton::clicked, this, [this] {
        if (apriInformazioni)
            ui::guard(m_dialogs, apriInformazioni);
    });
    return banner;
}

// Builds one hidden panel of new-document links. Home and Documenti each get one, told apart by
// nome, and the links are appended to collegamenti.
QFrame* TFMain::creaPannelloNuovi(const QString& nome, QList<QPushButton*>& collegamenti)
{
    auto* pannello = new QFrame;
    pannello->setObjectName(nome);
    pannello->setFrameShape(QFrame::StyledPanel);
    // One style sheet for the panel and its links: a sheet on each link cost a style of its own.
    pannello->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #9DB7C4; }"
                       "QPushButton[collegamento=\"true\"] { color: #0B5C7A; text-align: left; padding: 3px 8px; }"
                       "QPushButton[collegamento=\"true\"]:hover { text-decoration: underline; }")
            .arg(nome));
    auto* v = new QVBoxLayout(pannello);
    v->addWidget(titoloPannello(QStringLiteral("Documenti")));
    // testi and nomi are indexed by kind, so each needs at least TipiDocumento::kNumeroTipi
    // entries.
    const QStringList testi = {QStringLiteral("Fattura (F2)"), QStringLiteral("Fattura proforma (F3)"),
                               QStringLiteral("Ricevuta Fiscale (F4)"), QStringLiteral("Preventivo (F5)"),
                               QStringLiteral("Nota Credito (F6)")};
    const QStringList nomi = {QStringLiteral("BFattura"), QStringLiteral("BProforma"),
                              QStringLiteral("BRicevuta"), QStringLiteral("BPreventivo"),
                              QStringLiteral("BNotaCredito")};
    // The Home panel keeps the plain names, and any other gets 2 appended, as in BFattura2 and
    // BNascondi2, so object names stay distinct in the window.
    const QString suffisso = nome == QLatin1String("PDocumentiHome") ? QString() : QStringLiteral("2");
    for (int tipo = 0; tipo < TipiDocumento::kNumeroTipi; ++tipo) {
        auto* link = new QPushButton(testi[tipo]);
        link->setObjectName(nomi[tipo] + suffisso);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        // The panel's style sheet selects the links by this dynamic property.
        link->setProperty("collegamento", true);
        // The link's position is the document kind passed on, which is the same numbering as F2 to
        // F6 and as the kind check boxes.
        connect(link, &QPushButton::clicked, this, [this, tipo] { CreaDocumento(tipo); });
        v->addWidget(link);
        // Filled in kind order, because ImpostaNomiDocumenti renames entries 0 and 1 of each list.
        collegamenti << link;
    }
    auto* nascondi =
        ui::commandButton(QStringLiteral("BNascondi") + suffisso, QStringLiteral("Nascondi"), QString(), 96);
    connect(nascondi, &QPushButton::clicked, pannello, &QWidget::hide);
    v->addWidget(nascondi, 0, Qt::AlignRight);
    // Hidden until its New button toggles it.
    pannello->hide();
    return pannello;
}

void TFMain::creaHome(QWidget* pagina)
{
    auto* v = new QVBoxLayout(pagina);
    auto* sopra = new QHBoxLayout;

    // Reminders.
    PPromemoria = new PannelloPromemoria(m_dm, m_dialogs);
    // Reminders and recent documents share the top row in the ratio 2 to 3.
    sopra->addWidget(PPromemoria, 2);

    // Recent documents.
    PUltimiDocumenti = new QFrame;
    PUltimiDocumenti->setObjectName(QStringLiteral("PUltimiDocumenti"));
    auto* uv = new QVBoxLayout(PUltimiDocumenti);
    uv->setContentsMargins(0, 0, 0, 0);
    uv->addWidget(titoloPannello(QStringLiteral("Documenti (Ultimi 30 giorni)")));
    DBGDocumentiRecenti = new ui::DBGrid(m_dialogs);
    DBGDocumentiRecenti->setObjectName(QStringLiteral("DBGDocumentiRecenti"));
    DBGDocumentiRecenti->setCaption(QStringLiteral("Documenti (Ultimi 30 giorni)"));
    DBGDocumentiRecenti->setDataset(
        QFatture,
        {Colonna(QStringLiteral("NUMERO"), QStringLiteral("Numero")),
         Colonna(QStringLiteral("CLC_NOMEDOCUMENTO"), QStringLiteral("Tipo")),
         Colonna(QStringLiteral("DATA"), QStringLiteral("Data"), Colonna::Kind::Date),
         Colonna(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione Sociale")),
         Colonna(QStringLiteral("IMPORTO"), QStringLiteral("Importo"), Colonna::Kind::Money),
         Colonna(QStringLiteral("SALDATO"), QStringLiteral("Saldato"), Colonna::Kind::CheckBox, true)});
    DBGDocumentiRecenti->setColumnWidths({70, 110, 80, 220, 90, 60});
    DBGDocumentiRecenti->setSortKeys({{QStringLiteral("NUMERO"), Qt::DescendingOrder}});
    // Any value the grid tries to set goes to segnaSaldato instead, which asks and then writes
    // SALDATO itself; the hook returns false for every edit.
    DBGDocumentiRecenti->datasetModel()->beforeSet = [this](int, const Colonna&, QVariant&) {
        ui::guard(m_dialogs,
                  [this] { segnaSaldato(QFatture, QFatture.value(QStringLiteral("NUMERO")).toString()); });
        return false;
    };
    // Activating a row opens it, as the Modifica button does.
    connect(DBGDocumentiRecenti, &QAbstractItemView::activated, this, [this] { BModificaDocHomeClick(); });
    uv->addWidget(DBGDocumentiRecenti, 1);
    auto* pulsanti = new QHBoxLayout;
    BElencoDocHome = ui::commandButton(QStringLiteral("BElencoDocHome"), QStringLiteral("Elenco Documenti"),
                                       QStringLiteral(":/icons/documenti.svg"), 96);
    BNuovoDocHome = ui::commandButton(QStringLiteral("BNuovoDocHome"), QStringLiteral("Nuovo Documento"),
                                      QStringLiteral(":/icons/nuovo.svg"), 96);
    BModificaDocHome =
        ui::commandButton(QStringLiteral("BModificaDocHome"), QStringLiteral("Modifica Documento"),
                          QStringLiteral(":/icons/modifica.svg"), 96);
    pulsanti->addWidget(BElencoDocHome);
    pulsanti->addStretch(1);
    pulsanti->addWidget(BNuovoDocHome);
    pulsanti->addWidget(BModificaDocHome);
    uv->addLayout(pulsanti);
    PDocumentiHome = creaPannelloNuovi(QStringLiteral("PDocumentiHome"), m_collegamentiHome);
    // Reparented onto the recent-documents frame outside any layout, so it floats over the list
    // wherever the toggle places it.
    PDocumentiHome->setParent(PUltimiDocumenti);
    sopra->addWidget(PUltimiDocumenti, 3);
    v->addLayout(sopra, 3);

    connect(BElencoDocHome, &QPushButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(Documenti); });
    connect(BNuovoDocHome, &QPushButton::clicked, this, [this] {
        // Each click toggles the panel, and its position is computed only when it becomes visible.
        PDocumentiHome->setVisible(!PDocumentiHome->isVisible());
        if (PDocumentiHome->isVisible()) {
            // Sized to its links first, because the position below uses its width and height.
            PDocumentiHome->adjustSize();
            // The panel's right edge meets the button's right edge and its bottom ends 4 pixels
            // above the button's top. With the button at x 300 and 96 wide, and the panel 180
            // wide, x is 216. Both coordinates are clamped at 0.
            const QPoint sotto = BNuovoDocHome->mapTo(PUltimiDocumenti, QPoint(0, 0));
            PDocumentiHome->move(std::max(0, sotto.x() + BNuovoDocHome->width() - PDocumentiHome->width()),
                                 std::max(0, sotto.y() - PDocumentiHome->height() - 4));
            PDocumentiHome->raise();
        }
    });
    connect(BModificaDocHome, &QPushButton::clicked, this, [this] { BModificaDocHomeClick(); });

    // News page, beside the revenue chart.
    auto* sotto = new QHBoxLayout;
    WebBrowser1 = new QTextBrowser;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Notizie"));
    // No link is followed on its own; anchorClicked decides where each one goes.
    WebBrowser1->setOpenExternalLinks(false);
    WebBrowser1->setOpenLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Schemes starting with http, so https as well, and mailto open outside through the
        // dialogs; any other link, such as a relative or local page, loads in the browser.
        if (url.scheme().startsWith(QLatin1String("http")) || url.scheme() == QLatin1String("mailto"))
            m_dialogs.openUrl(url.toString());
        else
            WebBrowser1->setSource(url);
    });
    sotto->addWidget(WebBrowser1, 2);

    auto* fatturato = new QFrame;
    fatturato->setObjectName(QStringLiteral("PFatturatoMensile"));
    auto* fv = new QVBoxLayout(fatturato);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->addWidget(titoloPannello(QStringLiteral("Fatturato mensile")));
    // Made for the current year; TabSheet5Show fills it.
    m_grafico = new GraficoFatturato(QDate::currentDate().year());
    fv->addWidget(m_grafico, 1);
    // A chosen month switches Documenti to that month's period.
    connect(m_grafico, &GraficoFatturato::meseScelto, this, [this](int anno, int mese) {
        ui::guard(m_dialogs, [&] { MostraDocumentiDelMese(anno, mese); });
    });
    sotto->addWidget(fatturato, 3);
    v->addLayout(sotto, 2);
}

void TFMain::creaDocumenti(QWidget* pagina)
{
    auto* v = new QVBoxLayout(pagina);

    auto* barra = new QHBoxLayout;
    BNuovoDocumento = ui::commandButton(QStringLiteral("BNuovoDocumento"), QStringLiteral("Nuovo"),
                                        QStringLiteral(":/icons/nuovo.svg"), 96);
    BModificaDocumento = ui::commandButton(QStringLiteral("BModificaDocumento"), QStringLiteral("Modifica"),
                                           QStringLiteral(":/icons/modifica.svg"), 96);
    BEliminaFattura = ui::commandButton(QStringLiteral("BEliminaFattura"), QStringLiteral("Elimina"),
                                        QStringLiteral(":/icons/elimina.svg"), 96);
    BStampaDocumenti = ui::commandButton(QStringLiteral("BStampaDocumenti"), QStringLiteral("Stampa"),
                                         QStringLiteral(":/icons/stampa.svg"), 96);
    BEsportaXml = ui::commandButton(QStringLiteral("BEsportaXml"), QStringLiteral("Esporta XML"),
                                    QStringLiteral(":/icons/documenti.svg"), 110);
    // The CSV button comes ready-made and is kept here only for its click connection below.
    QPushButton* BEsportaCsv = ui::csvExportButton(QStringLiteral("BEsportaCsv"));
    for (QPushButton* b :
         {BNuovoDocumento, BModificaDocumento, BEliminaFattura, BStampaDocumenti, BEsportaXml, BEsportaCsv})
        barra->addWidget(b);
    barra->addStretch(1);
    v->addLayout(barra);

    // Search group.
    auto* cerca = new QGroupBox(QStringLiteral("Cerca"));
    cerca->setObjectName(QStringLiteral("GBCerca"));
    auto* g = new QGridLayout(cerca);
    ECercaFatture = new QLineEdit;
    ECercaFatture->setObjectName(QStringLiteral("ECercaFatture"));
    ECercaFatture->setPlaceholderText(QStringLiteral("Ragione sociale o numero"));
    ECercaFatture->setAccessibleName(QStringLiteral("Cerca"));
    ECercaFatture->setClearButtonEnabled(true);
    // The search box spans the five columns of the kind boxes below it.
    g->addWidget(ECercaFatture, 0, 0, 1, 5);
    CBFattura = new QCheckBox(QStringLiteral("Fattura"));
    CBFattura->setObjectName(QStringLiteral("CBFattura"));
    CBFatturaProforma = new QCheckBox(QStringLiteral("Fattura proforma"));
    CBFatturaProforma->setObjectName(QStringLiteral("CBFatturaProforma"));
    CBRicevuta = new QCheckBox(QStringLiteral("Ricevuta"));
    CBRicevuta->setObjectName(QStringLiteral("CBRicevuta"));
    CBPreventivo = new QCheckBox(QStringLiteral("Preventivo"));
    CBPreventivo->setObjectName(QStringLiteral("CBPreventivo"));
    CBNotaCredito = new QCheckBox(QStringLiteral("Nota credito"));
    CBNotaCredito->setObjectName(QStringLiteral("CBNotaCredito"));
    const QList<QCheckBox*> tipi = {CBFattura, CBFatturaProforma, CBRicevuta, CBPreventivo, CBNotaCredito};
    for (int i = 0; i < tipi.size(); ++i) {
        // All kinds start ticked, and box index i is the TIPODOC value that FiltraDocumenti tests
        // for it.
        tipi[i]->setChecked(true);
        g->addWidget(tipi[i], 1, i);
        // Toggled, not clicked: a box ticked through the accessibility bus filters the list as a click does.
        connect(tipi[i], &QCheckBox::toggled, this,
                [this] { ui::guard(m_dialogs, [this] { FiltraDocumenti(); }); });
    }

    auto* stato = new QGroupBox(QStringLiteral("Stato"));
    stato->setObjectName(QStringLiteral("RGStato"));
    auto* sv = new QHBoxLayout(stato);
    RGStato = new QButtonGroup(this);
    const QStringList voci = {QStringLiteral("Tutti"), QStringLiteral("Saldati"),
                              QStringLiteral("Non saldati")};
    for (int i = 0; i < voci.size(); ++i) {
        auto* rb = new QRadioButton(voci[i]);
        rb->setObjectName(QStringLiteral("RBStato%1").arg(i));
        RGStato->addButton(rb, i);
        sv->addWidget(rb);
    }
    // The connection is made after this line, so this first choice filters nothing.
    RGStato->button(0)->setChecked(true);
    // A change turns one button off and another on; only the one switched on filters, so each
    // change filters once.
    connect(RGStato, &QButtonGroup::idToggled, this, [this](int, bool acceso) {
        if (acceso)
            ui::guard(m_dialogs, [this] { FiltraDocumenti(); });
    });
    g->addWidget(stato, 0, 5, 2, 1);

    // The period boxes are the program's date box, so a whole date typed over the selection is that date.
    DTStartF = new ui::DateEdit;
    DTStartF->setObjectName(QStringLiteral("DTStartF"));
    DTStopF = new ui::DateEdit;
    DTStopF->setObjectName(QStringLiteral("DTStopF"));
    auto* periodo = new QGridLayout;
    int riga = 0;
    // Both boxes get the same set-up and a label tied to them as buddy.
    for (auto [etichetta, data] :
         {std::pair{QStringLiteral("Dal"), DTStartF}, std::pair{QStringLiteral("Al"), DTStopF}}) {
        data->setAlwaysDate(true);
        data->setCalendarPopup(true);
        auto* l = new QLabel(etichetta);
        l->setBuddy(data);
        periodo->addWidget(l, riga, 0);
        periodo->addWidget(data, riga, 1);
        // Every date change filters the list, so callers that set both dates block these signals
        // and the list is filtered only once.
        connect(data, &ui::DateEdit::dateChanged, this,
                [this] { ui::guard(m_dialogs, [this] { FiltraDocumenti(); }); });
        ++riga;
    }
    g->addLayout(periodo, 0, 6, 2, 1);
    // Column 4 takes the spare width, which keeps the state group and the period at the right.
    g->setColumnStretch(4, 1);
    v->addWidget(cerca);
    connect(ECercaFatture, &QLineEdit::textChanged, this,
            [this] { ui::guard(m_dialogs, [this] { FiltraDocumenti(); }); });

    // The list.
    DBGridFatture = new ui::DBGrid(m_dialogs);
    // Bound to the data module's shared dataset, the one that FiltraDocumenti and riempiTotali
    // work on.
    DBGridFatture->setObjectName(QStringLiteral("DBGridFatture"));
    DBGridFatture->setCaption(QStringLiteral("Documenti"));
    DBGridFatture->setDataset(
        m_dm.TFatture,
        {Colonna(QStringLiteral("NUMEROSUFF"), QStringLiteral("Numero")),
         Colonna(QStringLiteral("CLC_NOMEDOCUMENTO"), QStringLiteral("Tipo")),
         Colonna(QStringLiteral("DATA"), QStringLiteral("Data"), Colonna::Kind::Date),
         Colonna(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione Sociale")),
         Colonna(QStringLiteral("IMPORTO"), QStringLiteral("Importo"), Colonna::Kind::Money),
         Colonna(QStringLiteral("SALDATO"), QStringLiteral("Saldato"), Colonna::Kind::CheckBox, true)});
    DBGridFatture->setColumnWidths({80, 130, 90, 320, 110, 70});
    DBGridFatture->setSortKeys({{QStringLiteral("NUMEROSUFF"), Qt::DescendingOrder}});
    // Same hook as on Home, but here the question names the row by its type name.
    DBGridFatture->datasetModel()->beforeSet = [this](int, const Colonna&, QVariant&) {
        ui::guard(m_dialogs, [this] {
            segnaSaldato(m_dm.TFatture, m_dm.TFatture.value(QStringLiteral("CLC_NOMEDOCUMENTO")).toString());
        });
        return false;
    };
    connect(DBGridFatture, &QAbstractItemView::activated, this, [this] { BModificaDocumentoClick(); });
    v->addWidget(DBGridFatture, 1);

    // Totals strip.
    auto* totali = new QFrame;
    totali->setObjectName(QStringLiteral("PTotali"));
    totali->setStyleSheet(
        QStringLiteral("QFrame#PTotali { background: #EEF4F7; border-top: 1px solid #9DB7C4; }"
                       "QLabel { color: #0B3C50; }"));
    auto* th = new QHBoxLayout(totali);
    auto figura = [&](const QString& didascalia, const QString& nome) {
        auto* d = new QLabel(didascalia);
        QFont f = d->font();
        f.setBold(true);
        d->setFont(f);
        auto* valore = new QLabel;
        valore->setObjectName(nome);
        // The totals can be selected and copied with the mouse.
        valore->setTextInteractionFlags(Qt::TextSelectableByMouse);
        th->addWidget(d);
        th->addWidget(valore);
        th->addSpacing(24);
        return valore;
    };
    LNumeroDocumenti = figura(QStringLiteral("NUMERO DOCUMENTI : "), QStringLiteral("LNumeroDocumenti"));
    LImponibile = figura(QStringLiteral("IMPONIBILE : "), QStringLiteral("LImponibile"));
    LImposta = figura(QStringLiteral("IMPOSTA : "), QStringLiteral("LImposta"));
    LImporto = figura(QStringLiteral("IMPORTO : "), QStringLiteral("LImporto"));
    th->addStretch(1);
    v->addWidget(totali);

    // Reparented onto the Documenti page, so it floats under the Nuovo button outside the layouts.
    PDocumenti = creaPannelloNuovi(QStringLiteral("PDocumenti"), m_collegamentiDocumenti);
    PDocumenti->setParent(pagina);

    connect(BNuovoDocumento, &QPushButton::clicked, this, [this] {
        PDocumenti->setVisible(!PDocumenti->isVisible());
        if (PDocumenti->isVisible()) {
            PDocumenti->adjustSize();
            // Placed at the button's bottom-left corner, in the page's coordinates.
            const QPoint sotto = BNuovoDocumento->mapTo(Documenti, QPoint(0, BNuovoDocumento->height()));
            PDocumenti->move(sotto);
            PDocumenti->raise();
        }
    });
    connect(BModificaDocumento, &QPushButton::clicked, this, [this] { BModificaDocumentoClick(); });
    connect(BEliminaFattura, &QPushButton::clicked, this, [this] { BEliminaFatturaClick(); });
    connect(BStampaDocumenti, &QPushButton::clicked, this, [this] {
        if (stampaDocumenti)
            ui::guard(m_dialogs, stampaDocumenti);
    });
    connect(BEsportaXml, &QPushButton::clicked, this, [this] { BEsportaXmlClick(); });
    connect(BEsportaCsv, &QPushButton::clicked, this,
            [this] { ui::exportCsv(*DBGridFatture, m_dialogs, QStringLiteral("Documenti.csv")); });
    // The shared list outlives the window: the button is the connections' owner.
    connect(&m_dm.TFatture, &db::Dataset::currentChanged, BEsportaXml, [this] { aggiornaEsportaXml(); });
    // Follows the current row and every reload, so the export button matches the row under the
    // cursor.
    connect(&m_dm.TFatture, &db::Dataset::reloaded, BEsportaXml, [this] { aggiornaEsportaXml(); });
    // Sets the state once for the rows already loaded.
    aggiornaEsportaXml();
}

void TFMain::collegaEditor(TFFattura& editor)
{
    // The editor's lists: the customer list returns the chosen customer, the article list adds lines.
    editor.apriElencoClienti = [this, &editor] {
        return TFElencoClienti::ScegliCliente(m_dm, m_dialogs, &editor);
    };
    // A fresh article list is made on each call, with the editor as its parent.
    editor.apriElencoArticoli = [this, &editor](const TFFattura::AggiungiArticolo& aggiungi) {
        (new TFELencoArticoli(m_dm, m_dialogs, &editor))->ApriElenco(aggiungi);
    };
    // The invoice generated from a pro-forma or quotation opens in an editor of its own, made like this one.
    editor.apriGenerato = [this](const QString& rnd) {
        // Lives only for this call, so apriEditor must be done with it before it returns.
        TFFattura generato(m_dm, m_dialogs, m_statoEditore, this);
        collegaEditor(generato);
        // Not a new document: it opens the generated one by rnd, as kind Fattura.
        generato.NuovoDocumento = false;
        apriEditor(generato, rnd, TipiDocumento::Fattura);
    };
}

QWidget* TFMain::creaStriscia()
{
    auto* striscia = new QFrame;
    striscia->setObjectName(QStringLiteral("Panel5"));
    striscia->setStyleSheet(
        QStringLiteral("QFrame#Panel5 { background: #0B5C7A; } QLabel { color: white; }"));
    auto* h = new QHBoxLayout(striscia);
    h->setContentsMargins(10, 4, 10, 4);
    auto* avviso = new QLabel(QStringLiteral("Fatturazione semplice per professionisti e piccole imprese"));
    avviso->setObjectName(QStringLiteral("LAvviso"));
    LSito = new QLabel(QStringLiteral("www.brevora.it"));
    LSito->setObjectName(QStringLiteral("LSito"));
    LSito->setCursor(Qt::PointingHandCursor);
    LSito->installEventFilter(this);
    LSito->setAttribute(Qt::WA_Hover);
    LVersione = new QLabel;
    LVersione->setObjectName(QStringLiteral("LVersione"));
    h->addWidget(avviso);
    h->addStretch(1);
    h->addWidget(LSito);
    h->addStretch(1);
    h->addWidget(LVersione);

    // The site link underlines itself under the pointer and opens the site when clicked.
    class Collegamento : public QObject
    {
    public:
        Collegamento(TFMain* finestra, QLabel* etichetta)
            : QObject(etichetta), m_finestra(finestra), m_etichetta(etichetta)
        {
        }
        // Enter and Leave set the underline on a copy of the label font. A mouse release opens the
        // site and stops there, and every other event goes on.
        bool eventFilter(QObject*, QEvent* e) override
        {
            QFont f = m_etichetta->font();
            switch (e->type()) {
            case QEvent::Enter:
                f.setUnderline(true);
                m_etichetta->setFont(f);
                break;
            case QEvent::Leave:
                f.setUnderline(false);
                m_etichetta->setFont(f);
                break;
            case QEvent::MouseButtonRelease:
                // A class local to a member function has that function's access, so it can reach
                // the private m_dialogs.
                m_finestra->m_dialogs.openUrl(kSito);
                return true;
            default:
                break;
            }
            return false;
        }

    private:
        TFMain* m_finestra;
        QLabel* m_etichetta;
    };
    LSito->removeEventFilter(this);
    // The filter is parented to the label, so it is destroyed together with it.
    LSito->installEventFilter(new Collegamento(this, LSito));
    return striscia;
}

void TFMain::collegaScorciatoie()
{
    // F2 to F6 make a new document of kinds 0 to 4 on whatever page is shown.
    const QList<Qt::Key> tasti = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    // The kind numbers match the New links, so F2 makes the same kind as the first link.
    for (int tipo = 0; tipo < tasti.size(); ++tipo) {
        auto* azione = new QShortcut(QKeySequence(tasti[tipo]), this);
        azione->setObjectName(QStringLiteral("Action%1").arg(tipo + 1));
        // Window context: the keys work while this window is active, whichever of its children has
        // focus.
        azione->setContext(Qt::WindowShortcut);
        connect(azione, &QShortcut::activated, this, [this, tipo] { CreaDocumento(tipo); });
    }
}

// ---------------------------------------------------------------------------------------------------------
// Showing and closing

void TFMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing runs FormShow, and FormShow clears m_primaVolta, so showing the
    // window again does nothing more.
    if (!m_primaVolta)
        return;
    ui::guard(m_dialogs, [this] { FormShow(); });
}

QList<QPair<ui::DBGrid*, QString>> TFMain::griglieConLayout()
{
    // Building both lazy pages first makes griglieCostruite list all five grids.
    paginaClienti();
    paginaArticoli();
    return griglieCostruite();
}

QList<QPair<ui::DBGrid*, QString>> TFMain::griglieCostruite() const
{
    // The grids whose layout is kept in the layout file, each under its section, in the order of writing.
    QList<QPair<ui::DBGrid*, QString>> griglie;
    // A lazy page that has not been built has no grid to list.
    if (m_paginaClienti)
        griglie.append({m_paginaClienti->DBGClienti(), QStringLiteral("dbgridclienti")});
    if (m_paginaArticoli)
        griglie.append({m_paginaArticoli->griglia(), QStringLiteral("dbgridarticoli")});
    griglie.append({DBGridFatture, QStringLiteral("dbgridfatture")});
    griglie.append({DBGDocumentiRecenti, QStringLiteral("dbgridochome")});
    // Each grid keeps its own section name in the one layout file.
    griglie.append({PPromemoria->griglia(), QStringLiteral("dbgripromemoria")});
    return griglie;
}

PaginaClienti* TFMain::paginaClienti()
{
    // Built on the first request; later calls return the same page.
    if (!m_paginaClienti) {
        m_paginaClienti = new PaginaClienti(m_dm, m_dialogs);
        // Prints the customer list narrowed by whatever text is in its search box at that moment.
        m_paginaClienti->stampa = [this] {
            StampaElencoClienti(m_dm, m_dialogs, m_paginaClienti->ECercaClienti()->text(), this);
        };
        inserisciPagina(m_paginaClienti, TabSheet2, m_paginaClienti->DBGClienti(), QStringLiteral("dbgridclienti"));
    }
    return m_paginaClienti;
}

PaginaArticoli* TFMain::paginaArticoli()
{
    // Same pattern as paginaClienti, for the articles page and its grid.
    if (!m_paginaArticoli) {
        m_paginaArticoli = new PaginaArticoli(m_dm, m_dialogs);
        m_paginaArticoli->stampa = [this] {
            StampaElencoArticoli(m_dm, m_dialogs, m_paginaArticoli->ricerca()->text(), this);
        };
        inserisciPagina(m_paginaArticoli, TabSheet3, m_paginaArticoli->griglia(), QStringLiteral("dbgridarticoli"));
    }
    return m_paginaArticoli;
}

void TFMain::inserisciPagina(QWidget* pagina, QWidget* segnaposto, ui::DBGrid* griglia, const QString& sezione)
{
    // A page built before FormShow gets its layout from FormShow's loop over griglieCostruite, and
    // one built later restores it below, so each grid is restored once.
    segnaposto->layout()->addWidget(pagina);
    // On a page already on screen it shows at once, not at the next turn of the event loop.
    pagina->show();
    // After the first showing the other grids have their stored layout already.
    if (!m_primaVolta)
        griglia->restoreLayout(fileLayout(), sezione);
}

QString TFMain::fileLayout() const
{
    // All grids share this one file and are told apart by section.
    return m_dm.cartellaProgramma() + QStringLiteral("/dbgrid");
}

void TFMain::FormShow()
{
    // Cleared first, so pages built from now on restore their own layout in inserisciPagina and
    // tab changes load their data.
    m_primaVolta = false;
    // 1. The period: the current year.
    const int anno = QDate::currentDate().year();
    {
        // Blocked so that setting both dates does not filter twice with a half-set period; step 7
        // filters once with both dates.
        const QSignalBlocker b1(DTStartF), b2(DTStopF);
        DTStartF->setDate(QDate(anno, 1, 1));
        DTStopF->setDate(QDate(anno, 12, 31));
    }
    // 2. The news page, or an empty page.
    const QString notizie = m_dm.cartellaWeb() + QStringLiteral("/index.html");
    // Without the news file the browser is emptied rather than left showing an older page.
    if (QFile::exists(notizie))
        WebBrowser1->setSource(QUrl::fromLocalFile(notizie));
    else
        WebBrowser1->clear();
    // 3. The layouts of the five grids.
    for (const auto& [griglia, sezione] : griglieCostruite())
        griglia->restoreLayout(fileLayout(), sezione);
    // 4. The first start asks for the company data.
    if (m_dm.TOpzioni.value(QStringLiteral("RAGIONE_SOCIALE")).toString().isEmpty() && apriImpostazioni) {
        // An empty company name marks a first start. If the settings dialog then returns false,
        // the quit is queued to run when the event loop resumes, and the rest of the set-up is
        // skipped.
        if (!apriImpostazioni(true)) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
    }
    // Loads the recent list and the revenue chart.
    TabSheet5Show();
    // 5. The reminders.
    PPromemoria->applicaFiltroERicarica();
    // 6. Names of kinds 0 and 1.
    ImpostaNomiDocumenti();
    // 7. The document list and its totals.
    FiltraDocumenti();
}

void TFMain::closeEvent(QCloseEvent* event)
{
    // Errors while storing layouts go to the guard; the window closes and the application quits
    // either way.
    ui::guard(m_dialogs, [this] { FormClose(); });
    event->accept();
    // quit ends the whole application, not just this window.
    QApplication::quit();
}

void TFMain::FormClose()
{
    // Builds the pages that were never opened, so their layout is written too.
    const QList<QPair<ui::DBGrid*, QString>> griglie = griglieConLayout();
    for (int i = 0; i < griglie.size(); ++i) {
        // Written in the order of griglieCostruite; a pause of zero or less is skipped.
        griglie[i].first->storeLayout(fileLayout(), griglie[i].second);
        // The first four writes are followed by a short pause.
        if (i < griglie.size() - 1 && attesaTraSalvataggiMs > 0)
            QThread::msleep(ulong(attesaTraSalvataggiMs));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Document lists

void TFMain::QFattureCalcFields(db::Dataset::Record& riga) const
{
    // The type name depends on both TIPODOC and the data module's profession mode.
    riga.setValue(QStringLiteral("CLC_NOMEDOCUMENTO"),
                  TipiDocumento::nomeLista(riga.value(QStringLiteral("TIPODOC")), m_dm.modoProfessione()));
}

void TFMain::TabSheet5Show()
{
    // Closing and reopening runs the query again, so the 30-day window and any rows changed
    // elsewhere are read afresh.
    QFatture.close();
    QFatture.open();
    // Setting the same sort keys again sorts the freshly loaded rows.
    DBGDocumentiRecenti->setSortKeys(DBGDocumentiRecenti->sortKeys());
    // leggi needs an active transaction on TSDatabase.
    m_dm.TSDatabase.ensureActive();
    m_grafico->mostra(FatturatoMensile::leggi(m_dm.TSDatabase, QDate::currentDate()));
}

void TFMain::MostraDocumentiDelMese(int anno, int mese)
{
    // The period covers the whole month and ends on the first day of the next month less one day,
    // so month 2 of a leap year ends on day 29.
    const QDate inizio(anno, mese, 1);
    {
        // The page filters the list once with both dates when it is shown, not once for each date.
        const QSignalBlocker b1(DTStartF), b2(DTStopF);
        DTStartF->setDate(inizio);
        DTStopF->setDate(inizio.addMonths(1).addDays(-1));
    }
    // Switching to the tab runs DocumentiShow through the tab handler, and that filters with the
    // new period.
    PageControl1->setCurrentWidget(Documenti);
}

void TFMain::DocumentiShow()
{
    // Filters first, then refreshes so that rows changed elsewhere appear, then computes the
    // totals on what the refresh loaded.
    FiltraDocumenti();
    m_dm.TFatture.refresh();
    riempiTotali();
    // The search box takes the focus, ready for typing.
    ECercaFatture->setFocus();
}

void TFMain::FiltraDocumenti()
{
    const QString formato = TDM::formatoData();
    // Both bounds are inclusive, and each date is written in the data module's format and quoted
    // as an SQL literal.
    QString filtro = QStringLiteral("DATA >= ") + db::SqlLiteral::quote(DTStartF->date().toString(formato)) +
                     QStringLiteral(" AND DATA <= ") +
                     db::SqlLiteral::quote(DTStopF->date().toString(formato));
    const QString testo = ECercaFatture->text();
    // Blank or whitespace-only text adds no condition. Other text, untrimmed, matches anywhere in
    // the name or the number: typing 12 adds LIKE '%12%' on both columns.
    if (!testo.trimmed().isEmpty()) {
        const QString modello = db::SqlLiteral::quote(QLatin1Char('%') + testo + QLatin1Char('%'));
        filtro += QStringLiteral(" AND (RAGIONE_SOCIALE LIKE ") + modello +
                  QStringLiteral(" OR CLC_NUM LIKE ") + modello + QStringLiteral(")");
    }
    const QList<QCheckBox*> tipi = {CBFattura, CBFatturaProforma, CBRicevuta, CBPreventivo, CBNotaCredito};
    QString condizioni;
    // The box index is the TIPODOC value: with only Fattura and Ricevuta ticked, the condition
    // reads TIPODOC = 0 OR TIPODOC = 2.
    for (int tipo = 0; tipo < tipi.size(); ++tipo) {
        if (!tipi[tipo]->isChecked())
            continue;
        if (!condizioni.isEmpty())
            condizioni += QStringLiteral(" OR ");
        condizioni += QStringLiteral(" TIPODOC = ") + QString::number(tipo);
    }
    // With no box ticked the filter asks for TIPODOC = -1, a value no box stands for, so the list
    // comes out empty rather than unfiltered.
    filtro += condizioni.isEmpty() ? QStringLiteral(" AND TIPODOC = -1")
                                   : QStringLiteral(" AND ( ") + condizioni + QStringLiteral(" ) ");
    // State button 1 keeps the paid rows and 2 the unpaid ones; 0 adds no condition.
    if (RGStato->checkedId() == 1)
        filtro += QStringLiteral(" AND SALDATO = 1");
    else if (RGStato->checkedId() == 2)
        filtro += QStringLiteral(" AND SALDATO = 0");

    m_dm.TFatture.setFilter(filtro);
    m_dm.TFatture.setFiltered(true);
    // The totals follow the rows that the new filter leaves.
    riempiTotali();
}

void TFMain::riempiTotali()
{
    db::Dataset& d = m_dm.TFatture;
    Currency imponibile, imposta, importo;
    const int iImponibile = d.fieldIndex(QStringLiteral("IMPONIBILE"));
    const int iImposta = d.fieldIndex(QStringLiteral("IMPOSTA"));
    const int iImporto = d.fieldIndex(QStringLiteral("IMPORTO"));
    // Each row's amount becomes a Currency before it is added, so the totals are sums of currency
    // values rather than of doubles.
    for (int i = 0; i < d.count(); ++i) {
        imponibile = imponibile + Currency::fromDouble(d.valueAt(i, iImponibile).toDouble());
        imposta = imposta + Currency::fromDouble(d.valueAt(i, iImposta).toDouble());
        importo = importo + Currency::fromDouble(d.valueAt(i, iImporto).toDouble());
    }
    // The count is written with Italian grouping, so 1234 becomes 1.234.
    LNumeroDocumenti->setText(QLocale(QLocale::Italian, QLocale::Italy).toString(d.count()));
    LImponibile->setText(euro(imponibile));
    LImposta->setText(euro(imposta));
    LImporto->setText(euro(importo));
}

void TFMain::segnaSaldato(db::Dataset& dati, const QString& nome)
{
    // Only the value 1 counts as paid, and the write sets the opposite state, 0 or 1.
    const bool saldato = dati.value(QStringLiteral("SALDATO")).toInt() == 1;
    const QString domanda =
        QStringLiteral("Segnare la ") + nome +
        (saldato ? QStringLiteral(" come non saldato?") : QStringLiteral(" come saldato?"));
    if (m_dialogs.ask(domanda) != ui::Dialogs::Answer::Yes)
        return;
    // guard returns true when the write went through, and then nothing else is needed.
    if (ui::guard(m_dialogs, [&] { scriviSaldato(dati, saldato ? 0 : 1); }))
        return;
    // The failed change must neither stay on screen nor go out again with the next toggle: the list
    // shows again what the database holds.
    if (&dati == &QFatture) {
        // The recent list drops its cached change after its transaction is made active; the shared
        // list cancels its edit and reads its rows again.
        m_dm.TSDatabase.ensureActive();
        dati.cancelUpdates();
    } else {
        dati.cancel();
        dati.refresh();
    }
}

void TFMain::scriviSaldato(db::Dataset& dati, const QVariant& valore)
{
    dati.setValue(QStringLiteral("SALDATO"), valore);
    // The full list commits its own write; the recent list holds its change until it is applied here.
    dati.post();
    if (&dati != &QFatture)
        return;
    {
        // commit is reached only if applyUpdates returns.
        db::TransactionGuard guardia(m_dm.TSDatabase);
        dati.applyUpdates();
        guardia.commit();
    }
    // Reached only once guardia.commit has returned.
    dati.commitUpdates();
    // TSDatabase is started again after the guard's commit.
    m_dm.TSDatabase.start();
}

void TFMain::nascondiPannelli()
{
    PDocumentiHome->hide();
    PDocumenti->hide();
}

void TFMain::CreaDocumento(int tipo)
{
    // Both panels close, whichever link or key started this.
    nascondiPannelli();
    ui::guard(m_dialogs, [&] {
        // A new document of kind tipo, opened with no rnd.
        TFFattura editor(m_dm, m_dialogs, m_statoEditore, this);
        collegaEditor(editor);
        editor.NuovoDocumento = true;
        apriEditor(editor, QString(), tipo);
    });
    // A separate guard, so the lists are read again even when the editor failed.
    ui::guard(m_dialogs, [this] {
        m_dm.TFatture.refresh();
        riempiTotali();
        // Also refreshes the recent list and the revenue chart on Home.
        TabSheet5Show();
    });
}

void TFMain::apriDocumento(ui::DBGrid* griglia, db::Dataset& dati, bool recenti)
{
    // Without a current row nothing opens.
    if (dati.isEmpty() || dati.recordIndex() < 0)
        return;
    // Read before the editor opens; the ID is used afterwards to find the row again once the list
    // has been reloaded.
    const QVariant id = dati.value(QStringLiteral("ID"));
    const QString rnd = dati.value(QStringLiteral("RND")).toString();
    const int tipo = dati.value(QStringLiteral("TIPODOC")).toInt();
    ui::guard(m_dialogs, [&] {
        TFFattura editor(m_dm, m_dialogs, m_statoEditore, this);
        collegaEditor(editor);
        editor.NuovoDocumento = false;
        apriEditor(editor, rnd, tipo);
    });
    ui::guard(m_dialogs, [&] {
        // The recent list is reloaded by reopening its query; the shared list is reloaded with
        // refresh, followed by its totals.
        if (recenti) {
            TabSheet5Show();
        } else {
            dati.refresh();
            riempiTotali();
        }
        // locate brings the cursor back to the edited document, and then the grid takes the focus.
        dati.locate(QStringLiteral("ID"), id);
        griglia->setFocus();
    });
}

void TFMain::BModificaDocumentoClick()
{
    apriDocumento(DBGridFatture, m_dm.TFatture, false);
}

void TFMain::BModificaDocHomeClick()
{
    apriDocumento(DBGDocumentiRecenti, QFatture, true);
}

void TFMain::BEliminaFatturaClick()
{
    db::Dataset& d = m_dm.TFatture;
    if (d.isEmpty() || d.recordIndex() < 0)
        return;
    // The question names the kind, the number and the date written as dd/MM/yyyy.
    const QString domanda =
        QStringLiteral("Eliminare la ") + d.value(QStringLiteral("CLC_NOMEDOCUMENTO")).toString() +
        QLatin1Char(' ') + d.value(QStringLiteral("CLC_NUM")).toString() + QStringLiteral(" del ") +
        d.value(QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('?');
    if (m_dialogs.ask(domanda) != ui::Dialogs::Answer::Yes)
        return;
    ui::guard(m_dialogs, [&] {
        // The lines and the row are committed together by the dataset's delete.
        m_dm.TSTFatture.ensureActive();
        // The detail lines are deleted first, by matching RND_FATTURA against the document's RND,
        // and then the row itself.
        db::Query::execute(m_dm.TSTFatture,
                           QStringLiteral("DELETE FROM TDETTFATTURE WHERE RND_FATTURA = ") +
                               db::SqlLiteral::quote(d.value(QStringLiteral("RND")).toString()));
        d.remove();
        // The totals are computed again without the deleted row.
        riempiTotali();
    });
}

void TFMain::aggiornaEsportaXml()
{
    const db::Dataset& d = m_dm.TFatture;
    // Enabled only on an open, non-empty list with a current row whose kind esportabileInXml
    // accepts.
    BEsportaXml->setEnabled(d.isOpen() && !d.isEmpty() && d.recordIndex() >= 0 &&
                            TFFattura::esportabileInXml(d.value(QStringLiteral("TIPODOC")).toInt()));
}

void TFMain::BEsportaXmlClick()
{
    const db::Dataset& d = m_dm.TFatture;
    // The same checks are made again when the button is clicked.
    if (d.isEmpty() || d.recordIndex() < 0 ||
        !TFFattura::esportabileInXml(d.value(QStringLiteral("TIPODOC")).toInt()))
        return;
    const QString rnd = d.value(QStringLiteral("RND")).toString();
    const QString cartella = TFFattura::scegliCartellaXml(m_dialogs);
    // An empty folder from the chooser ends here, with nothing exported.
    if (cartella.isEmpty())
        return;
    ui::guard(m_dialogs, [&] { fatturapa::esporta(m_dm, m_dialogs, rnd, cartella); });
}

void TFMain::ImpostaNomiDocumenti()
{
    const QVariant modo = m_dm.modoProfessione();
    const QString fattura = TipiDocumento::didascaliaScorciatoia(TipiDocumento::Fattura, modo);
    // When this mode gives no caption for Fattura, nothing is renamed, the proforma included.
    if (fattura.isEmpty())
        return;
    const QString proforma = TipiDocumento::didascaliaScorciatoia(TipiDocumento::Proforma, modo);
    // Entries 0 and 1 of each link list are Fattura and Fattura proforma, in the order
    // creaPannelloNuovi built them.
    m_collegamentiHome[0]->setText(fattura);
    m_collegamentiDocumenti[0]->setText(fattura);
    m_collegamentiHome[1]->setText(proforma);
    m_collegamentiDocumenti[1]->setText(proforma);
    // The names for the current mode are stored on the data module.
    m_dm.NomeFattura = TipiDocumento::nomeFattura(modo);
    m_dm.NomeProforma = TipiDocumento::nomeProforma(modo);
    // The check boxes take the same names, and stampaDocumenti passes them to the print filter.
    CBFattura->setText(m_dm.NomeFattura);
    CBFatturaProforma->setText(m_dm.NomeProforma);
}
