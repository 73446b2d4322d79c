/*
 * Shows the customer list in a modal window, on a transaction and dataset of its own built from
 * the shared TClienti's query, and returns the customer chosen. ScegliCliente creates it on the
 * stack, runs it and reads the choice once it has closed. The first show opens the dataset and
 * restores the grid layout, and done() stores the layout once. "Nuovo" and "Modifica" go through
 * the replaceable apriScheda and then read the list again; deleting also reads the shared dataset
 * again. A delegate draws the EMAIL and WEB cells as links that a plain click opens.
 */
#include "masterdata/UElencoClienti.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "db/DatasetModel.h"
#include "db/SqlLiteral.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

#include "masterdata/Anagrafiche.h"

namespace {

// Section of the layout file shared by FormShow and done().
const QString kSezioneLayout = QStringLiteral("dbgridelencoclienti");

//! Draws the e-mail and web cells of a customer grid as links and opens them with a click on the text.
class Collegamenti final : public QStyledItemDelegate
{
public:
    // The grid becomes the delegate's parent, so the delegate goes when the grid does. Mouse
    // tracking delivers moves with no button pressed to the filter installed below.
    Collegamenti(ui::DBGrid& griglia, ui::Dialogs& dialogs)
        : QStyledItemDelegate(&griglia), m_griglia(griglia), m_dialogs(dialogs)
    {
        // The pointer turns into a hand over a link, as the user expects of one.
        griglia.viewport()->setMouseTracking(true);
        griglia.viewport()->installEventFilter(this);
    }

    //! The address a cell's text leads to; empty for a cell outside the link columns or without text.
    QString indirizzo(const QModelIndex& index) const
    {
        const QString testo = index.data(Qt::DisplayRole).toString().trimmed();
        if (testo.isEmpty())
            return QString();
        const QString campo = campoDi(index);
        if (campo == QLatin1String("EMAIL"))
            return testo.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                       ? testo
                       : QStringLiteral("mailto:") + testo;
        if (campo == QLatin1String("WEB"))
            return testo.contains(QLatin1String("://")) ? testo : QStringLiteral("http://") + testo;
        return QString();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only cells that lead somewhere are underlined and drawn in the link colour; empty cells
        // in those columns look normal.
        if (indirizzo(index).isEmpty())
            return;
        option->font.setUnderline(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // The link opens on release, not on press.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QString url = indirizzo(index);
            // Ctrl and Shift clicks only extend the selection.
            if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && !url.isEmpty() &&
                areaTesto(option, index).contains(mouse->position().toPoint())) {
                ui::guard(m_dialogs, [&] { m_dialogs.openUrl(url); });
                // Returning false lets the view handle the release as usual, so the click still
                // makes the row current.
                return false;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The option is rebuilt from the viewport, the cell rectangle and the grid font, so the
        // area under test matches the one a click is checked against.
        if (event->type() == QEvent::MouseMove) {
            const QPoint punto = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = m_griglia.indexAt(punto);
            QStyleOptionViewItem option;
            option.initFrom(m_griglia.viewport());
            option.rect = m_griglia.visualRect(index);
            option.font = m_griglia.font();
            // An invalid index, from empty space below the rows, is checked first and never shows
            // the hand.
            const bool sopra =
                index.isValid() && !indirizzo(index).isEmpty() && areaTesto(option, index).contains(punto);
            if (sopra)
                m_griglia.viewport()->setCursor(Qt::PointingHandCursor);
            else
                m_griglia.viewport()->unsetCursor();
        }
        // Moves are passed on, not consumed.
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QString campoDi(const QModelIndex& index) const
    {
        const db::DatasetModel* modello = m_griglia.datasetModel();
        // No model, or a column outside the model's columns, gives an empty field, and so no link.
        if (!modello || index.column() < 0 || index.column() >= modello->columns().size())
            return QString();
        // Upper-cased, so the field name matches EMAIL and WEB whatever its case.
        return modello->columns().at(index.column()).field.toUpper();
    }

    //! Where the text of the cell is drawn: only a click on the link itself opens it.
    QRect areaTesto(const QStyleOptionViewItem& base, const QModelIndex& index) const
    {
        QStyleOptionViewItem option = base;
        // Fills the text and the underlined font, so the width is measured on what is drawn.
        initStyleOption(&option, index);
        const QWidget* widget = &m_griglia;
        QStyle* stile = widget->style();
        QRect area = stile->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        // The focus-frame margin plus one pixel is taken off each side.
        const int margine = stile->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        area.adjust(margine, 0, -margine, 0);
        const int larghezza = QFontMetrics(option.font).horizontalAdvance(option.text);
        // Cut to the text width from the left edge: 60 px of text in a 200 px area leaves 60 px;
        // text wider than the cell keeps the full area.
        area.setWidth(qMin(larghezza, area.width()));
        return area;
    }

    ui::DBGrid& m_griglia;
    ui::Dialogs& m_dialogs;
};

} // namespace

TFElencoClienti::TFElencoClienti(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_TSClienti(dm.Database),
      m_TClienti(m_TSClienti, dm.TClienti.selectSql(), QStringLiteral("TCLIENTI"),
                 Anagrafiche::opzioniDataset())
{
    setObjectName(QStringLiteral("FElencoClienti"));
    setWindowTitle(QStringLiteral("Elenco Clienti"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Default edit window, with this list as parent; both callers check that it is set before
    // calling.
    apriScheda = [this](TFCliente::Modo modo, const QVariant& id) {
        return TFCliente::Apri(m_dm, m_dialogs, this, modo, id);
    };
    creaControlli();
    resize(1000, 560);
}

TFElencoClienti::~TFElencoClienti() = default;

std::optional<QVariant> TFElencoClienti::ScegliCliente(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
{
    // The window lives on the stack here; the choice is read after exec() has returned.
    TFElencoClienti elenco(dm, dialogs, parent);
    elenco.exec();
    return elenco.clienteScelto();
}

void TFElencoClienti::creaControlli()
{
    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(10, 10, 10, 10);
    principale->setSpacing(8);

    auto* barra = new QHBoxLayout;
    BNuovoCliente = ui::commandButton(QStringLiteral("BNuovoCliente"), QStringLiteral("Nuovo"),
                                      QStringLiteral(":/icons/nuovo.svg"), 96);
    BModificaCliente = ui::commandButton(QStringLiteral("BModificaCliente"), QStringLiteral("Modifica"),
                                         QStringLiteral(":/icons/modifica.svg"), 96);
    BEliminaCliente = ui::commandButton(QStringLiteral("BEliminaCliente"), QStringLiteral("Elimina"),
                                        QStringLiteral(":/icons/elimina.svg"), 96);
    BSeleziona = ui::commandButton(QStringLiteral("BSeleziona"), QStringLiteral("Seleziona"),
                                   QStringLiteral(":/icons/clienti.svg"), 96);
    for (QPushButton* b : {BNuovoCliente, BModificaCliente, BEliminaCliente})
        barra->addWidget(b);
    barra->addSpacing(12);
    barra->addWidget(BSeleziona);
    barra->addSpacing(12);

    const Anagrafiche::Ricerca cerca =
        Anagrafiche::ricercaClienti(QStringLiteral("GBCerca"), Anagrafiche::Vista::Elenco);
    ECercaClienti = cerca.casella;
    // The search group takes the spare width of the bar.
    barra->addWidget(cerca.gruppo, 1);
    principale->addLayout(barra);

    DBGClienti = new ui::DBGrid(m_dialogs);
    DBGClienti->setObjectName(QStringLiteral("DBGClienti"));
    DBGClienti->setCaption(QStringLiteral("Elenco Clienti"));
    DBGClienti->setMultiSelection(true);
    Anagrafiche::colonneClienti(*DBGClienti, m_TClienti, Anagrafiche::Vista::Elenco);
    // This comes after the columns are set up, since the link columns are found by field name.
    mostraCollegamenti(*DBGClienti, m_dialogs);
    principale->addWidget(DBGClienti, 1);

    setTabOrder(ECercaClienti, DBGClienti);

    // Each action runs through ui::guard, so an error becomes a message instead of leaving the
    // slot.
    connect(BNuovoCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BNuovoClick(); }); });
    connect(BModificaCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BModificaClienteClick(); }); });
    connect(BEliminaCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEliminaClick(); }); });
    connect(BSeleziona, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BSelezionaClick(); }); });
    // activated, on Enter or the platform's click or double-click, also selects.
    connect(DBGClienti, &QAbstractItemView::activated, this,
            [this] { ui::guard(m_dialogs, [this] { BSelezionaClick(); }); });
    connect(ECercaClienti, &QLineEdit::textChanged, this,
            [this](const QString& testo) { ui::guard(m_dialogs, [&] { ECercaClientiChange(testo); }); });
}

QString TFElencoClienti::fileLayout() const
{
    return m_dm.cartellaProgramma() + QStringLiteral("/dbgrid");
}

// ---------------------------------------------------------------------------------------------------------
// Showing and closing

void TFElencoClienti::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show opens the data and restores the layout.
    if (m_mostrata)
        return;
    m_mostrata = true;
    FormShow();
}

void TFElencoClienti::FormShow()
{
    // A failure to open is reported, and the layout restore and focus below still run.
    ui::guard(m_dialogs, [this] {
        m_TSClienti.ensureActive();
        m_TClienti.open();
    });
    DBGClienti->restoreLayout(fileLayout(), kSezioneLayout);
    ECercaClienti->setFocus();
}

void TFElencoClienti::done(int risultato)
{
    // accept and reject both end here, so the layout is stored only once, however the window
    // closes.
    if (!m_chiusa) {
        m_chiusa = true;
        DBGClienti->storeLayout(fileLayout(), kSezioneLayout);
    }
    QDialog::done(risultato);
}

// ---------------------------------------------------------------------------------------------------------
// Search

void TFElencoClienti::CercaClienti(db::Dataset& clienti, const QString& testo)
{
    if (testo.trimmed().isEmpty()) {
        clienti.setFiltered(false);
        return;
    }
    // Blanks around a real text are part of what is looked for.
    const QString p = db::SqlLiteral::quote(QLatin1Char('%') + testo + QLatin1Char('%'));
    // The same filter is applied to the name, the partita IVA and the codice fiscale.
    clienti.setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE ") + p + QStringLiteral(" OR PIVA LIKE ") + p +
                      QStringLiteral(" OR CFISCALE LIKE ") + p);
    clienti.setFiltered(true);
}

void TFElencoClienti::mostraCollegamenti(ui::DBGrid& griglia, ui::Dialogs& dialogs)
{
    // One delegate serves both columns and is created even when neither is there; as the grid's
    // child it is not left behind.
    auto* collegamenti = new Collegamenti(griglia, dialogs);
    for (const QString& campo : {QStringLiteral("EMAIL"), QStringLiteral("WEB")}) {
        const int colonna = griglia.columnOf(campo);
        // A column missing from this grid is just skipped.
        if (colonna >= 0)
            griglia.setItemDelegateForColumn(colonna, collegamenti);
    }
}

void TFElencoClienti::ECercaClientiChange(const QString& testo)
{
    CercaClienti(m_TClienti, testo);
}

// ---------------------------------------------------------------------------------------------------------
// Actions

void TFElencoClienti::ricarica(const QVariant& id)
{
    // Every row is read again; the search filter stays applied and the list stays on the customer.
    m_TSClienti.ensureActive();
    m_TClienti.close();
    m_TClienti.open();
    if (id.isValid())
        m_TClienti.locate(QStringLiteral("ID"), id);
}

void TFElencoClienti::BNuovoClick()
{
    const std::optional<QVariant> salvato =
        apriScheda ? apriScheda(TFCliente::Modo::Nuovo, QVariant()) : std::nullopt;
    const QVariant corrente = m_TClienti.isEmpty() ? QVariant() : m_TClienti.value(QStringLiteral("ID"));
    // If nothing was saved, the list goes back to the customer it stood on; an empty list gives no
    // ID and no locate.
    ricarica(salvato ? *salvato : corrente);
}

void TFElencoClienti::BModificaClienteClick()
{
    if (m_TClienti.isEmpty())
        return;
    const QVariant id = m_TClienti.value(QStringLiteral("ID"));
    if (apriScheda)
        apriScheda(TFCliente::Modo::Modifica, id);
    // The list is read again even when the edit was cancelled.
    ricarica(id);
}

void TFElencoClienti::BEliminaClick()
{
    if (m_TClienti.isEmpty())
        return;
    const QVariant id = m_TClienti.value(QStringLiteral("ID"));
    db::Dataset& condivisi = m_dm.TClienti;
    // The shared page's current customer, so it can be put back after the re-read.
    const QVariant rigaCondivisa = condivisi.isEmpty() ? QVariant() : condivisi.value(QStringLiteral("ID"));

    // The search of the main window's page must not hide the customer from this check.
    const bool filtrato = condivisi.isFiltered();
    condivisi.setFiltered(false);
    // This locate moves the shared cursor; the re-read below puts it back.
    const bool presente = condivisi.locate(QStringLiteral("ID"), id);
    condivisi.setFiltered(filtrato);
    // A customer no longer in the shared data is skipped without a question.
    if (!presente)
        return;

    const QString domanda = QStringLiteral("Eliminare il cliente \"") +
                            m_TClienti.value(QStringLiteral("RAGIONE_SOCIALE")).toString() +
                            QStringLiteral("\"?");
    // The row is removed from this list's own dataset; the shared one is only read again.
    if (m_dialogs.ask(domanda) == ui::Dialogs::Answer::Yes)
        m_TClienti.remove();

    // The main window's page works on the shared dataset: it must not go on showing a deleted customer.
    condivisi.transaction().ensureActive();
    condivisi.close();
    condivisi.open();
    // If the remembered customer was the one deleted, the locate finds nothing.
    if (rigaCondivisa.isValid())
        condivisi.locate(QStringLiteral("ID"), rigaCondivisa);
}

void TFElencoClienti::BSelezionaClick()
{
    // With an empty list nothing is chosen, but the window still closes through accept.
    if (!m_TClienti.isEmpty())
        m_scelto = m_TClienti.value(QStringLiteral("ID"));
    accept();
}
