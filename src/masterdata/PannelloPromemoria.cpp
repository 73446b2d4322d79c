/*
 * Builds a reminder panel: a title, a bar with the "Nascondi completati" filter, a line for typing
 * a new reminder, an editable grid and Nuovo/Modifica/Elimina buttons. The panel owns its own
 * auto-committing dataset on TPROMEMORIA, whose CPL parameter the check box sets. Nearly every
 * action first writes the grid row being edited with confermaRigaInCorso, then does its work, and
 * then reads the list again with applicaFiltroERicarica. Ticking the Completato cell is
 * intercepted: it asks a question and stores the answer instead. Focus leaving the grid and the
 * panel being hidden also write a pending edit; dates and descriptions are edited through their
 * own delegates.
 */
#include "masterdata/PannelloPromemoria.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "db/DatasetModel.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

#include "masterdata/UPromemoria.h"

namespace {

using Colonna = db::DatasetModel::Column;

// Rows whose COMPLETATO equals CPL are left out; applicaFiltroERicarica fills CPL before each
// open.
const QString kSelectPromemoria =
    QStringLiteral("SELECT ID, DESCRIZIONE, DATA, COMPLETATO FROM TPROMEMORIA WHERE COMPLETATO <> :CPL");

const QString kData = QStringLiteral("DATA");
const QString kDescrizione = QStringLiteral("DESCRIZIONE");
const QString kCompletato = QStringLiteral("COMPLETATO");

//! True when \a w is \a contenitore or lies inside it, also through pop-up windows it owns.
bool dentro(const QWidget* w, const QWidget* contenitore)
{
    // Walks up the parent chain. The calendar pop-up has its date editor as parent, and that
    // editor sits inside the grid, so focus moving into the calendar still counts as inside the
    // grid for focusCambiato.
    for (; w; w = w->parentWidget())
        if (w == contenitore)
            return true;
    return false;
}

//! A small calendar page for the button of the date cells.
QIcon iconaCalendario()
{
    // A 16x16 transparent pixmap, so only the drawn page shows on the button.
    QPixmap pagina(16, 16);
    pagina.fill(Qt::transparent);
    QPainter p(&pagina);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x34, 0x44, 0x4F), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    p.fillRect(QRectF(2, 3, 12, 3), QColor(0x0B, 0x5C, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x34, 0x44, 0x4F));
    // Two rows of three day squares, 2 pixels wide, every 3 pixels: x at 4, 7 and 10, y at 8 and
    // 11.
    for (int riga = 0; riga < 2; ++riga)
        for (int colonna = 0; colonna < 3; ++colonna)
            p.drawRect(QRectF(4 + colonna * 3, 8 + riga * 3, 2, 2));
    return QIcon(pagina);
}

//! The calendar that drops down from a date cell, with a button that picks today's date.
class CalendarioData final : public QFrame
{
public:
    // Qt::Popup makes the frame its own window that closes on a click outside it; having the
    // editor as parent ties its life to the editor.
    explicit CalendarioData(ui::DateEdit& editor) : QFrame(&editor, Qt::Popup), m_editor(editor)
    {
        setObjectName(QStringLiteral("PCalendario"));
        setFrameShape(QFrame::StyledPanel);
        m_calendario = new QCalendarWidget;
        m_calendario->setObjectName(QStringLiteral("Calendario"));
        m_calendario->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        m_calendario->setFirstDayOfWeek(Qt::Monday);
        m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendario->setGridVisible(true);
        auto* oggi = new QPushButton(QStringLiteral("Oggi"));
        oggi->setObjectName(QStringLiteral("BOggi"));
        oggi->setAutoDefault(false);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(4, 4, 4, 4);
        v->setSpacing(4);
        v->addWidget(m_calendario);
        v->addWidget(oggi, 0, Qt::AlignRight);
        // A single click and an activation (Enter or a double click) both pick the date.
        connect(m_calendario, &QCalendarWidget::clicked, this, &CalendarioData::scegli);
        connect(m_calendario, &QCalendarWidget::activated, this, &CalendarioData::scegli);
        connect(oggi, &QPushButton::clicked, this, [this] { scegli(QDate::currentDate()); });
    }

    void apri()
    {
        const QDate data = m_editor.date();
        // An empty or invalid date in the editor opens the calendar on today.
        m_calendario->setSelectedDate(data.isValid() ? data : QDate::currentDate());
        adjustSize();
        // The pop-up is placed in screen coordinates right below the editor's bottom-left corner.
        move(m_editor.mapToGlobal(QPoint(0, m_editor.height())));
        show();
        m_calendario->setFocus(Qt::PopupFocusReason);
    }

private:
    void scegli(const QDate& data)
    {
        // The date goes into the editor, not the model; the delegate's setModelData writes it when
        // the edit ends, and focus returns to the editor so Enter can end it.
        m_editor.setDate(data);
        hide();
        m_editor.setFocus(Qt::PopupFocusReason);
    }

    ui::DateEdit& m_editor;
    QCalendarWidget* m_calendario = nullptr;
};

//! The editor of a date cell: the date typed in the mask, or picked from the calendar that its button,
//! F4 or Alt+Down open.
class EditorData final : public ui::DateEdit
{
public:
    explicit EditorData(QWidget* parent) : ui::DateEdit(parent)
    {
        setObjectName(QStringLiteral("EditorData"));
        setFrame(false);
        m_calendario = new CalendarioData(*this);
        // The action shows as an icon button inside the right end of the field.
        QAction* apri = addAction(iconaCalendario(), QLineEdit::TrailingPosition);
        apri->setObjectName(QStringLiteral("ACalendario"));
        apri->setToolTip(QStringLiteral("Calendario"));
        apri->setText(QStringLiteral("Calendario"));
        connect(apri, &QAction::triggered, m_calendario, &CalendarioData::apri);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // F4 or Alt+Down open the calendar and are consumed; every other key goes to the date
        // mask.
        if (event->key() == Qt::Key_F4 ||
            (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
            m_calendario->apri();
            return;
        }
        ui::DateEdit::keyPressEvent(event);
    }

private:
    CalendarioData* m_calendario = nullptr;
};

//! Date cells: an empty mask stores no date; a text that is no day leaves the cell as it was.
class DelegatoData final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new EditorData(parent);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor always comes from createEditor above, so it is an EditorData.
        static_cast<EditorData*>(editor)->setDate(index.data(Qt::EditRole).toDate());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* data = static_cast<EditorData*>(editor);
        QVariant valore;
        // An empty mask keeps valore a null QVariant, which clears the date; a filled mask with no
        // valid date returns before writing.
        if (!data->isEmptyMask()) {
            if (!data->date().isValid())
                return;
            valore = data->date();
        }
        // Only a real change puts the row into edit.
        const QVariant prima = index.data(Qt::EditRole);
        // Example: a cell with no date and an empty mask gives two nulls, so nothing is written; 3
        // March before and after is equal too.
        if (prima.isNull() == valore.isNull() && prima.toDate() == valore.toDate())
            return;
        model->setData(index, valore);
    }
};

//! Text cells, no longer than the column.
class DelegatoTesto final : public QStyledItemDelegate
{
public:
    DelegatoTesto(int lunghezza, QObject* parent) : QStyledItemDelegate(parent), m_lunghezza(lunghezza) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* testo = new QLineEdit(parent);
        testo->setObjectName(QStringLiteral("EditorTesto"));
        testo->setFrame(false);
        // The length comes from the constructor; the panel passes
        // TFPromemoria::kLunghezzaDescrizione.
        testo->setMaxLength(m_lunghezza);
        return testo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString testo = static_cast<QLineEdit*>(editor)->text();
        // An unchanged text is not written, so the row does not go into edit; a null cell reads as
        // an empty text here, so leaving it empty writes nothing.
        if (testo == index.data(Qt::EditRole).toString())
            return;
        model->setData(index, testo);
    }

private:
    int m_lunghezza;
};

// Every write is committed at once and empty texts are stored as NULL.
db::Dataset::Options opzioniPromemoria()
{
    db::Dataset::Options o;
    o.autoCommit = true;
    o.emptyAsNull = true;
    return o;
}

} // namespace

// The dataset works on dm.TSDatabase and writes to TPROMEMORIA.
PannelloPromemoria::PannelloPromemoria(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs),
      m_QPromemoria(dm.TSDatabase, kSelectPromemoria, QStringLiteral("TPROMEMORIA"), opzioniPromemoria())
{
    setObjectName(QStringLiteral("PPromemoria"));
    // The default opens the reminder window with ApriPromemoria; the Nuovo and Modifica buttons
    // pass every window they create through this.
    mostraFinestra = [](TFPromemoria& finestra) { finestra.ApriPromemoria(); };
    // Each new record starts dated today and not completed.
    m_QPromemoria.onNewRecord = [](db::Dataset::Record& riga) {
        riga.setValue(kData, QDate::currentDate());
        riga.setValue(kCompletato, 0);
    };

    // The grid must exist before the layout below adds DBGPromemoria.
    creaGriglia();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(creaTitolo());
    v->addWidget(creaBarra());
    v->addWidget(creaRigaNuova());
    v->addWidget(DBGPromemoria, 1);
    v->addWidget(creaPulsanti());

    // The application-wide focus signal lets the panel see focus leaving the grid even when the
    // grid sees no event itself.
    connect(qApp, &QApplication::focusChanged, this, &PannelloPromemoria::focusCambiato);
}

PannelloPromemoria::~PannelloPromemoria()
{
    // ~QWidget closes the panel and moves the focus, when it is only a QWidget any more.
    disconnect(qApp, nullptr, this, nullptr);
}

QWidget* PannelloPromemoria::creaTitolo()
{
    auto* titolo = new QLabel(QStringLiteral("Promemoria"));
    titolo->setObjectName(QStringLiteral("TitoloPromemoria"));
    titolo->setStyleSheet(
        QStringLiteral("QLabel { background: #0B5C7A; color: white; font-weight: bold; padding: 5px 8px; }"));
    return titolo;
}

QWidget* PannelloPromemoria::creaBarra()
{
    auto* barra = new QFrame;
    barra->setObjectName(QStringLiteral("BarraPromemoria"));
    barra->setStyleSheet(QStringLiteral("QFrame#BarraPromemoria { background: #E4E7EA; "
                                        "border-bottom: 1px solid #C9CED3; }"));
    CBCompletato = new QCheckBox;
    CBCompletato->setObjectName(QStringLiteral("CBCompletato"));
    // Checked before toggled is connected, so construction does not reload the list.
    CBCompletato->setChecked(true);
    Label7 = new QLabel(QStringLiteral("Nascondi completati"));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setBuddy(CBCompletato);
    CBCompletato->setAccessibleName(Label7->text());
    // The filter turns a click on the label into a click on the check box.
    Label7->installEventFilter(this);
    connect(CBCompletato, &QCheckBox::toggled, this, &PannelloPromemoria::CBCompletatoClick);

    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(4);
    h->addWidget(CBCompletato);
    h->addWidget(Label7);
    h->addStretch(1);
    return barra;
}

QWidget* PannelloPromemoria::creaRigaNuova()
{
    auto* riga = new QFrame;
    riga->setObjectName(QStringLiteral("RigaNuovoPromemoria"));
    auto* h = new QHBoxLayout(riga);
    h->setContentsMargins(0, 4, 0, 4);
    ENuovoPromemoria = new QLineEdit;
    ENuovoPromemoria->setObjectName(QStringLiteral("ENuovoPromemoria"));
    ENuovoPromemoria->setPlaceholderText(QStringLiteral("Scrivere qui un nuovo promemoria e premere Invio"));
    ENuovoPromemoria->setAccessibleName(QStringLiteral("Nuovo promemoria"));
    // Same limit as the description column's delegate.
    ENuovoPromemoria->setMaxLength(TFPromemoria::kLunghezzaDescrizione);
    ENuovoPromemoria->setClearButtonEnabled(true);
    // The filter handles Escape in this box.
    ENuovoPromemoria->installEventFilter(this);
    // Enter or leaving the row stores what was typed, as leaving a new row of the grid does.
    connect(ENuovoPromemoria, &QLineEdit::editingFinished, this, &PannelloPromemoria::inserisciRigaNuova);
    h->addWidget(ENuovoPromemoria);
    return riga;
}

void PannelloPromemoria::creaGriglia()
{
    DBGPromemoria = new ui::DBGrid(m_dialogs);
    DBGPromemoria->setObjectName(QStringLiteral("DBGPromemoria"));
    DBGPromemoria->setCaption(QStringLiteral("Promemoria"));
    DBGPromemoria->setDataset(
        m_QPromemoria, {Colonna(kData, QStringLiteral("Data"), Colonna::Kind::Date, true),
                        Colonna(kDescrizione, QStringLiteral("Descrizione"), Colonna::Kind::Text, true),
                        Colonna(kCompletato, QStringLiteral("Completato"), Colonna::Kind::CheckBox, true)});
    // Widths for date, description and completed, in that order.
    DBGPromemoria->setColumnWidths({100, 320, 80});
    // Newest dates first.
    DBGPromemoria->setSortKeys({{kData, Qt::DescendingOrder}});
    DBGPromemoria->setEditable(true);
    // A double click opens the reminder window, so cells are edited by typing, F2 or a click on the
    // current cell.
    DBGPromemoria->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    DBGPromemoria->setAppendRows(true);
    // columnOf turns a field name into the grid column for its delegate.
    DBGPromemoria->setItemDelegateForColumn(DBGPromemoria->columnOf(kData), new DelegatoData(DBGPromemoria));
    DBGPromemoria->setItemDelegateForColumn(
        DBGPromemoria->columnOf(kDescrizione),
        new DelegatoTesto(TFPromemoria::kLunghezzaDescrizione, DBGPromemoria));
    // Returning true lets the grid store the value as usual; only the COMPLETATO column is
    // diverted.
    DBGPromemoria->datasetModel()->beforeSet = [this](int, const Colonna& colonna, QVariant&) {
        if (colonna.field != kCompletato)
            return true;
        CompletatoCambiato();
        // The answer has been stored and the list read again: the tick itself is not applied.
        return false;
    };
    // The filter handles Enter on the grid.
    DBGPromemoria->installEventFilter(this);
    // Activation opens the current reminder in the edit window.
    connect(DBGPromemoria, &QAbstractItemView::activated, this,
            &PannelloPromemoria::BModificaPromemoriaClick);
}

QWidget* PannelloPromemoria::creaPulsanti()
{
    auto* riga = new QWidget;
    auto* h = new QHBoxLayout(riga);
    h->setContentsMargins(0, 6, 0, 0);
    BNuovoPromemoria = ui::commandButton(QStringLiteral("BNuovoPromemoria"), QStringLiteral("Nuovo"),
                                         QStringLiteral(":/icons/nuovo.svg"), 90);
    BModificaPromemoria = ui::commandButton(QStringLiteral("BModificaPromemoria"), QStringLiteral("Modifica"),
                                            QStringLiteral(":/icons/modifica.svg"), 90);
    BPromemoriaElimina = ui::commandButton(QStringLiteral("BPromemoriaElimina"), QStringLiteral("Elimina"),
                                           QStringLiteral(":/icons/elimina.svg"), 90);
    connect(BNuovoPromemoria, &QPushButton::clicked, this, &PannelloPromemoria::BNuovoPromemoriaClick);
    connect(BModificaPromemoria, &QPushButton::clicked, this, &PannelloPromemoria::BModificaPromemoriaClick);
    connect(BPromemoriaElimina, &QPushButton::clicked, this, &PannelloPromemoria::BPromemoriaEliminaClick);
    h->addStretch(1);
    h->addWidget(BNuovoPromemoria);
    h->addWidget(BModificaPromemoria);
    h->addWidget(BPromemoriaElimina);
    return riga;
}

// ---------------------------------------------------------------------------------------------------------
// The list

void PannelloPromemoria::applicaFiltroERicarica()
{
    // The pending edit is written first, because close() would otherwise drop it.
    confermaRigaInCorso();
    // "2" is a value no reminder has, so then every reminder is listed.
    m_QPromemoria.setParam(QStringLiteral("CPL"),
                           CBCompletato->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
    // Closing and opening again runs the query with the new CPL value.
    m_QPromemoria.close();
    m_QPromemoria.open();
}

void PannelloPromemoria::confermaRigaInCorso()
{
    // A closed dataset has no row to write, for example before the first load.
    if (!m_QPromemoria.isOpen())
        return;
    // An appended row left empty is dropped so post() does not store it.
    DBGPromemoria->discardEmptyNewRow();
    m_QPromemoria.post();
}

void PannelloPromemoria::CBCompletatoClick()
{
    ui::guard(m_dialogs, [this] { applicaFiltroERicarica(); });
}

void PannelloPromemoria::Label7Click()
{
    // click() toggles the box and emits toggled, so the label leads to the same reload as the box
    // itself.
    CBCompletato->click();
}

void PannelloPromemoria::CompletatoCambiato()
{
    const QVariant stato = m_QPromemoria.value(kCompletato);
    const QString descrizione = m_QPromemoria.value(kDescrizione).toString();
    // Only 0 and 1 are handled; NULL or any other value leaves the row untouched.
    if (stato.isNull() || (stato.toInt() != 0 && stato.toInt() != 1))
        return;
    int nuovo = 0;
    // Example: state 1 asks whether to mark it not completed; Yes gives 0, any other answer keeps
    // 1. State 0 works the other way round.
    if (stato.toInt() == 1) {
        const auto risposta = m_dialogs.ask(QStringLiteral("Segnare il promemoria ") + descrizione +
                                            QStringLiteral(" come non completato?"));
        nuovo = risposta == ui::Dialogs::Answer::Yes ? 0 : 1;
    } else {
        const auto risposta = m_dialogs.ask(QStringLiteral("Segnare il promemoria ") + descrizione +
                                            QStringLiteral(" come completato?"));
        nuovo = risposta == ui::Dialogs::Answer::Yes ? 1 : 0;
    }
    // The value is stored and posted even when the answer keeps it unchanged.
    m_QPromemoria.setValue(kCompletato, nuovo);
    m_QPromemoria.post();
    // Reloading makes a newly completed reminder vanish while completed ones are hidden.
    applicaFiltroERicarica();
}

void PannelloPromemoria::inserisciRigaNuova()
{
    const QString testo = ENuovoPromemoria->text();
    // editingFinished fires on Enter and again when the box loses focus, which a message box
    // raised below would cause; m_inserendo blocks that second call, and the rollback resets it on
    // every exit, exceptions too.
    if (testo.isEmpty() || m_inserendo)
        return;
    const QScopedValueRollback inserendo(m_inserendo, true);
    ui::guard(m_dialogs, [&] {
        confermaRigaInCorso();
        // If setting or posting fails, cancel() drops the half-made row before the error goes on
        // to the guard; the typed text stays in the box because clear() is not reached.
        m_QPromemoria.append();
        try {
            m_QPromemoria.setValue(kDescrizione, testo);
            m_QPromemoria.post();
        } catch (...) {
            m_QPromemoria.cancel();
            throw;
        }
        ENuovoPromemoria->clear();
        // The new reminder takes its place among the others, with the cursor on it.
        DBGPromemoria->setSortKeys(DBGPromemoria->sortKeys());
    });
}

// ---------------------------------------------------------------------------------------------------------
// Buttons

void PannelloPromemoria::BNuovoPromemoriaClick()
{
    ui::guard(m_dialogs, [this] {
        confermaRigaInCorso();
        // The window is created before append() so a failing append can delete it; it gets the
        // panel as parent.
        auto* finestra = new TFPromemoria(m_QPromemoria, m_dialogs, this);
        try {
            m_QPromemoria.append();
        } catch (...) {
            delete finestra;
            throw;
        }
        // The new record is already appended, so the window opens on it.
        mostraFinestra(*finestra);
        // Reloading shows the result of the window with the current filter.
        applicaFiltroERicarica();
    });
}

void PannelloPromemoria::BModificaPromemoriaClick()
{
    ui::guard(m_dialogs, [this] {
        confermaRigaInCorso();
        if (m_QPromemoria.isEmpty())
            return;
        // The ID is kept before the reload so the cursor can return to the same reminder.
        const QVariant id = m_QPromemoria.value(QStringLiteral("ID"));
        auto* finestra = new TFPromemoria(m_QPromemoria, m_dialogs, this);
        try {
            // The row is put into edit before the window opens; a failure deletes the window and
            // goes on to the guard.
            m_QPromemoria.edit();
        } catch (...) {
            delete finestra;
            throw;
        }
        mostraFinestra(*finestra);
        applicaFiltroERicarica();
        // A reminder just completed is gone while completed ones are hidden; the cursor then stays first.
        m_QPromemoria.locate(QStringLiteral("ID"), id);
    });
}

void PannelloPromemoria::BPromemoriaEliminaClick()
{
    ui::guard(m_dialogs, [this] {
        confermaRigaInCorso();
        if (m_QPromemoria.isEmpty())
            return;
        const QString domanda = QStringLiteral("Eliminare il promemoria \"") +
                                m_QPromemoria.value(kDescrizione).toString() + QStringLiteral("\"?");
        // Any answer but Yes keeps the reminder.
        if (m_dialogs.ask(domanda) != ui::Dialogs::Answer::Yes)
            return;
        // With auto-commit the removal is written at once.
        m_QPromemoria.remove();
    });
}

// ---------------------------------------------------------------------------------------------------------
// Events

bool PannelloPromemoria::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release inside the label acts as a click and is consumed; one outside it,
    // after a press that moved away, does nothing.
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Label7->rect().contains(mouse->position().toPoint())) {
            Label7Click();
            return true;
        }
    }
    // Enter in an open cell editor stores the cell; only Enter on the grid itself opens the reminder.
    if (watched == DBGPromemoria && event->type() == QEvent::KeyPress &&
        !DBGPromemoria->indexWidget(DBGPromemoria->currentIndex())) {
        const auto* tasto = static_cast<QKeyEvent*>(event);
        // Only plain Enter opens the reminder; with Ctrl, Alt or Shift the key goes on to the
        // grid.
        if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) &&
            !(tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            BModificaPromemoriaClick();
            return true;
        }
    }
    // Escape is consumed only while the box has text; with an empty box it goes on as usual.
    if (watched == ENuovoPromemoria && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !ENuovoPromemoria->text().isEmpty()) {
        // Escape drops the reminder being typed, as it cancels a new row of the grid.
        ENuovoPromemoria->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PannelloPromemoria::focusCambiato(QWidget* prima, QWidget* dopo)
{
    // Leaving the grid for another control of this window writes the row the user was editing; focus
    // going to a message box or another window does not, so a refused write is not retried in a loop.
    if (!prima || !dopo || !dentro(prima, DBGPromemoria) || dentro(dopo, DBGPromemoria) ||
        dopo->window() != window())
        return;
    // Only a row in Edit or Insert has anything to write.
    if (m_QPromemoria.state() == db::Dataset::State::Edit ||
        m_QPromemoria.state() == db::Dataset::State::Insert)
        ui::guard(m_dialogs, [this] { confermaRigaInCorso(); });
}

void PannelloPromemoria::hideEvent(QHideEvent* event)
{
    // Another page of the main window, or its closing, must not leave an edit of the grid unwritten.
    if (m_QPromemoria.state() == db::Dataset::State::Edit ||
        m_QPromemoria.state() == db::Dataset::State::Insert)
        ui::guard(m_dialogs, [this] { confermaRigaInCorso(); });
    // The base handler still runs after the pending row has been written.
    QWidget::hideEvent(event);
}
