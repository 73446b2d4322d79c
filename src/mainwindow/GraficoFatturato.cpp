/*
 * Draws two bar series of twelve months each, the year before and the reference year, and keeps a
 * month box of twenty-four entries that follows the bars in the same order. mostra fills the bars,
 * the box, the legend years, the accessible description and the value scale. The chart itself is
 * built only by creaVista, on the first show or the first vista() call, and it then takes the
 * scale and description that mostra stored. A click on a bar, or the button acting on the box's
 * current entry, emits meseScelto with year and month, and hovering a bar shows that bar's box
 * text.
 */
#include "mainwindow/GraficoFatturato.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPushButton>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include "ui/Controls.h"

#include "documents/Currency.h"
#include "mainwindow/FatturatoMensile.h"

namespace {

// One locale for the month captions and for the chart's localised numbers, so both are written the
// same way.
const QLocale kItaliano(QLocale::Italian, QLocale::Italy);

// The locale writes month names in lower case; a caption starts with a capital.
QString nomeMese(int mese, QLocale::FormatType formato)
{
    const QString nome = kItaliano.standaloneMonthName(mese, formato);
    return nome.left(1).toUpper() + nome.mid(1);
}

} // namespace

GraficoFatturato::GraficoFatturato(int anno, QWidget* parent) : QWidget(parent), m_anno(anno)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    // The bar sets belong to the widget until the chart takes them.
    m_precedente = new QBarSet(QString::number(anno - 1), this);
    m_precedente->setColor(QColor(0x9D, 0xB7, 0xC4));
    m_precedente->setBorderColor(m_precedente->color());
    m_corrente = new QBarSet(QString::number(anno), this);
    m_corrente->setColor(QColor(0x0B, 0x5C, 0x7A));
    m_corrente->setBorderColor(m_corrente->color());
    // Twelve zero values go in up front, so mostra can replace values by index 0 to 11 instead of
    // appending them.
    for (int mese = 0; mese < 12; ++mese) {
        *m_precedente << 0.0;
        *m_corrente << 0.0;
    }

    CBMese = new QComboBox;
    CBMese->setObjectName(QStringLiteral("CBMese"));
    BMostraMese = ui::commandButton(QStringLiteral("BMostraMese"), QStringLiteral("Mostra documenti"),
                                    QStringLiteral(":/icons/documenti.svg"), 96);
    auto* riga = new QHBoxLayout;
    riga->addWidget(ui::captionLabel(QStringLiteral("Mese"), CBMese));
    riga->addWidget(CBMese, 1);
    riga->addWidget(BMostraMese);
    v->addLayout(riga);

    // Each lambda captures its own set, and the set gives the year: with m_anno at N, a click on
    // bar index 2 of m_precedente emits (N - 1, 3).
    for (QBarSet* insieme : {m_precedente, m_corrente}) {
        connect(insieme, &QBarSet::clicked, this, [this, insieme](int indice) {
            emit meseScelto(insieme == m_corrente ? m_anno : m_anno - 1, indice + 1);
        });
        connect(insieme, &QBarSet::hovered, this,
                [this, insieme](bool sopra, int indice) { mostraSuggerimento(insieme, sopra, indice); });
    }
    connect(BMostraMese, &QPushButton::clicked, this, [this] { BMostraMeseClick(); });
    // The constructor runs mostra on empty data, so the box, the legend labels and the default 0
    // to 100 scale exist before any query is made.
    mostra(FatturatoMensile(anno));
}

QChartView* GraficoFatturato::vista()
{
    if (!m_vista)
        creaVista();
    return m_vista;
}

void GraficoFatturato::showEvent(QShowEvent* event)
{
    // Built here as well as in vista(), so the chart exists the first time the widget appears,
    // even if nothing has asked for it.
    if (!m_vista)
        creaVista();
    QWidget::showEvent(event);
}

void GraficoFatturato::creaVista()
{
    auto* barre = new QBarSeries;
    barre->append(m_precedente);
    barre->append(m_corrente);

    auto* grafico = new QChart;
    grafico->addSeries(barre);
    grafico->setLocale(kItaliano);
    grafico->setLocalizeNumbers(true);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setBackgroundRoundness(0);
    grafico->setMargins(QMargins(4, 0, 4, 0));
    grafico->layout()->setContentsMargins(0, 0, 0, 0);
    grafico->legend()->setAlignment(Qt::AlignTop);
    auto* mesi = new QBarCategoryAxis;
    for (int mese = 1; mese <= 12; ++mese)
        mesi->append(nomeMese(mese, QLocale::ShortFormat));
    grafico->addAxis(mesi, Qt::AlignBottom);
    barre->attachAxis(mesi);
    m_asseImporti = new QValueAxis;
    // The chart's localised numbers write the value the Italian way inside this text: "€ 12.000".
    m_asseImporti->setLabelFormat(QStringLiteral("€ %.0f"));
    m_asseImporti->setTickCount(5);
    grafico->addAxis(m_asseImporti, Qt::AlignLeft);
    barre->attachAxis(m_asseImporti);
    m_asseImporti->setRange(m_minimo, m_massimo);
    m_asseImporti->applyNiceNumbers();

    m_vista = new QChartView(grafico);
    m_vista->setObjectName(QStringLiteral("GraficoFatturato"));
    m_vista->setAccessibleName(QStringLiteral("Fatturato mensile"));
    m_vista->setAccessibleDescription(m_descrizione);
    m_vista->setRenderHint(QPainter::Antialiasing);
    // The box below gives the keyboard and screen readers every bar, so the picture takes no focus.
    m_vista->setFocusPolicy(Qt::NoFocus);
    m_vista->setMinimumHeight(150);
    // Index 0 puts the chart above the month row made in the constructor, and stretch 1 gives it
    // the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_vista, 1);
}

GraficoFatturato::~GraficoFatturato() = default;

void GraficoFatturato::mostra(const FatturatoMensile& fatturato)
{
    // The month chosen in the box stays chosen; at first, and in a new year, it is the current month.
    QDate scelto = CBMese->currentData().toDate();
    // The box data holds the first day of each month, so an invalid date means an empty box, as on
    // the first call.
    if (!scelto.isValid() || fatturato.anno() != m_anno)
        scelto = QDate(fatturato.anno(), QDate::currentDate().month(), 1);
    m_anno = fatturato.anno();
    m_precedente->setLabel(QString::number(m_anno - 1));
    m_corrente->setLabel(QString::number(m_anno));
    m_descrizione = QStringLiteral("Imponibile fatturato per mese nel %1 e nel %2").arg(m_anno - 1).arg(m_anno);
    if (m_vista)
        m_vista->setAccessibleDescription(m_descrizione);

    double minimo = 0.0;
    double massimo = 0.0;
    // The box is rebuilt in this order, the twelve months of the year before and then the twelve
    // of m_anno, which is the order mostraSuggerimento indexes into.
    CBMese->clear();
    for (QBarSet* serie : {m_precedente, m_corrente}) {
        const int anno = serie == m_corrente ? m_anno : m_anno - 1;
        for (int mese = 1; mese <= 12; ++mese) {
            const Currency importo = fatturato.importo(anno, mese);
            serie->replace(mese - 1, importo.toDouble());
            // Both bounds start at zero, so the minimum drops only for a negative month and the
            // maximum rises only for a positive one.
            minimo = std::min(minimo, importo.toDouble());
            massimo = std::max(massimo, importo.toDouble());
            CBMese->addItem(QStringLiteral("%1 %2: %3")
                                .arg(nomeMese(mese, QLocale::LongFormat))
                                .arg(anno)
                                .arg(formatCurrency(importo)),
                            QDate(anno, mese, 1));
        }
    }
    // An empty chart still gets a scale, and a month of credit notes alone shows below zero.
    m_minimo = minimo;
    // The top stays at least 100 above the minimum: all months at zero give 0 to 100, a top month
    // of 40 also gives 0 to 100, and one of 5000 gives 0 to 5000.
    m_massimo = std::max(massimo, minimo + 100.0);
    if (m_asseImporti) {
        m_asseImporti->setRange(m_minimo, m_massimo);
        m_asseImporti->applyNiceNumbers();
    }
    // findData gives -1 when the kept date is not among the entries, and max turns that into entry
    // 0.
    CBMese->setCurrentIndex(std::max(0, CBMese->findData(scelto)));
}

void GraficoFatturato::BMostraMeseClick()
{
    const QDate mese = CBMese->currentData().toDate();
    if (mese.isValid())
        emit meseScelto(mese.year(), mese.month());
}

void GraficoFatturato::mostraSuggerimento(QBarSet* serie, bool sopra, int indice)
{
    if (!sopra) {
        QToolTip::hideText();
        return;
    }
    // Entries 0 to 11 are the year before and 12 to 23 the reference year, so bar index 4 of
    // m_corrente reads entry 16.
    const int voce = (serie == m_corrente ? 12 : 0) + indice;
    // vista() builds the chart if it does not exist yet, and the tooltip is shown over it.
    QToolTip::showText(QCursor::pos(), CBMese->itemText(voce), vista());
}
