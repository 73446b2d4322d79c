/*
 * A masked line edit for dates typed as dd/MM/yyyy, with an optional drop-down calendar. Every
 * text change passes through noteDate, which emits dateChanged only for a real day that differs
 * from m_lastDate. setDate and a day chosen in the calendar both update m_lastDate, so an
 * always-date box has a day to restore on focus-out. The calendar button is made on the first
 * setCalendarPopup call, and the popup on the first openCalendar; both are then reused.
 */
#include "ui/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>

#include "ui/LazyIcon.h"

namespace ui {

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Each 9 is an optional digit and the blank is a space, so an empty box displays as
    // emptyMask().
    setInputMask(QStringLiteral("99/99/9999; "));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMaxLength(10);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::noteDate);
}

QDate DateEdit::date() const
{
    // displayText keeps the mask blanks, so a half-typed date such as "12/03/20  " does not parse
    // and gives an invalid QDate.
    return QDate::fromString(displayText(), format());
}

void DateEdit::setDate(const QDate& date)
{
    // An invalid date clears the box to the empty mask but keeps m_lastDate.
    setText(date.isValid() ? date.toString(format()) : QString());
    // Also when signals are blocked, so the picker knows which day to come back to.
    if (date.isValid())
        m_lastDate = date;
}

bool DateEdit::isEmptyMask() const
{
    return displayText() == emptyMask();
}

void DateEdit::noteDate()
{
    const QDate shown = date();
    // Half-typed text is skipped, so is the day already noted; setText inside setDate reaches here
    // first, so a newly set day is still emitted.
    if (!shown.isValid() || shown == m_lastDate)
        return;
    m_lastDate = shown;
    emit dateChanged(shown);
}

void DateEdit::setCalendarPopup(bool on)
{
    // Later calls only show or hide the existing button.
    if (!m_calendarButton) {
        m_calendarButton =
            addAction(lazyIcon([edit = QPointer<QWidget>(this)] {
                          return (edit ? edit->style() : QApplication::style())->standardIcon(QStyle::SP_ArrowDown);
                      }),
                      QLineEdit::TrailingPosition);
        m_calendarButton->setObjectName(QStringLiteral("ACalendario"));
        m_calendarButton->setToolTip(QStringLiteral("Calendario"));
        // The button shows the action, so screen readers name it by this text.
        m_calendarButton->setText(QStringLiteral("Calendario"));
        connect(m_calendarButton, &QAction::triggered, this, &DateEdit::openCalendar);
    }
    m_calendarButton->setVisible(on);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool opens = event->key() == Qt::Key_F4 ||
                       (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    // Without a visible button these keys reach the line edit as usual.
    if (opens && m_calendarButton && m_calendarButton->isVisible()) {
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Not on editingFinished: the mask holds that signal back while the text is incomplete.
    if (m_alwaysDate && !date().isValid() && m_lastDate.isValid())
        setDate(m_lastDate);
}

void DateEdit::openCalendar()
{
    // Parented to the edit, so it is destroyed with it.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("Calendario"));
        m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::chooseDate);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::chooseDate);
    }
    const QDate shown = date();
    // Opens on the shown day, or on today when the box holds no valid day.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    // Placed just below the edit's bottom-left corner, in screen coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::chooseDate(const QDate& date)
{
    // setDate then goes through noteDate, so dateChanged fires when the chosen day is new.
    m_calendar->hide();
    setDate(date);
    // Binders listen to what the user types; a chosen day is the user's too.
    emit textEdited(text());
    setFocus(Qt::PopupFocusReason);
}

} // namespace ui
