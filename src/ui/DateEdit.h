#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace ui {

//! A date typed as dd/MM/yyyy in a mask; the empty mask reads "  /  /    ". Typing a whole date over a
//! selected text gives that date, whatever the box showed before.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    //! The date shown; invalid when the mask is empty or does not hold a real day.
    QDate date() const;
    void setDate(const QDate& date);
    //! True when nothing has been typed: the text is the empty mask.
    bool isEmptyMask() const;
    //! The text as shown, with blanks where nothing was typed ("  /  /    " when empty).
    QString maskedText() const { return displayText(); }

    //! A date picker always holds a day: leaving it with a text that is no day brings back the last one.
    void setAlwaysDate(bool on) { m_alwaysDate = on; }
    //! Adds a button that drops a calendar down (F4 and Alt+Down open it too); a day chosen there is
    //! shown as if typed.
    void setCalendarPopup(bool on);

    static QString format() { return QStringLiteral("dd/MM/yyyy"); }
    static QString emptyMask() { return QStringLiteral("  /  /    "); }

signals:
    //! The box shows a real day other than the last one it showed (typed, chosen or set).
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void noteDate();
    void openCalendar();
    void chooseDate(const QDate& date);

    QDate m_lastDate;
    bool m_alwaysDate = false;
    QAction* m_calendarButton = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace ui
