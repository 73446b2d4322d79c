// The program's date box: what typing over a selection, into the empty mask and over part of a date
// gives, and the picker's day that stays and its calendar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QSignalSpy>
#include <QTest>

#include "ui/DateEdit.h"

namespace {

//! A date box shown in a window of its own and holding the keyboard focus, as the user types into it.
class DateBox : public testing::Test
{
protected:
    // The box is shown, made the active window and given focus before any test runs, because the
    // key clicks below go to whichever widget has the keyboard focus; the assert stops the test if
    // the window never becomes active.
    void SetUp() override
    {
        m_box.show();
        QApplication::setActiveWindow(&m_box);
        m_box.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_box));
    }

    // Google Test builds a new fixture for each test, so each test starts with its own box.
    ui::DateEdit m_box;
};

} // namespace

TEST_F(DateBox, TypingGivesTheDateTypedWhateverTheBoxShowed)
{
    enum class Selection { CtrlA, SelectAll, CursorAt };
    // Each row sets the date shown first (an empty QDate means the empty mask), how the old text
    // is selected, the cursor position (read only for CursorAt), the keys typed, and the masked
    // text expected afterwards.
    const struct
    {
        const char* caso;
        QDate shown;
        Selection selection;
        int cursor;
        const char* typed;
        const char* text;
    } cases[] = {
        {"whole date over a selected date", {2026, 1, 1}, Selection::CtrlA, 0, "31/12/2025", "31/12/2025"},
        {"digits only over a selected date", {2013, 3, 5}, Selection::SelectAll, 0, "31122025", "31/12/2025"},
        {"leap day over a selected date", {2013, 3, 5}, Selection::CtrlA, 0, "29/02/2024", "29/02/2024"},
        {"whole date over the selected empty mask", {}, Selection::CtrlA, 0, "31/12/2025", "31/12/2025"},
        {"digits into the empty mask", {}, Selection::CursorAt, 0, "31122025", "31/12/2025"},
        {"half a date into the empty mask", {}, Selection::CursorAt, 0, "3112", "31/12/    "},
        {"day overwritten, rest kept", {2013, 3, 5}, Selection::CursorAt, 0, "21", "21/03/2013"},
        {"month overwritten, rest kept", {2013, 3, 5}, Selection::CursorAt, 3, "12", "05/12/2013"},
        {"a selection cleared gives the empty mask", {2013, 3, 5}, Selection::CtrlA, 0, "", "  /  /    "},
    };
    // All rows share one box, so setDate at the start of each row resets it from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caso);
        m_box.setDate(c.shown);
        switch (c.selection) {
        case Selection::CtrlA:
            QTest::keyClick(&m_box, Qt::Key_A, Qt::ControlModifier);
            break;
        case Selection::SelectAll:
            m_box.selectAll();
            break;
        case Selection::CursorAt:
            m_box.setCursorPosition(c.cursor);
            break;
        }
        // An empty typed string presses Delete on the selection instead, which the last row
        // expects to give the empty mask.
        if (*c.typed)
            QTest::keyClicks(&m_box, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(&m_box, Qt::Key_Delete);
        EXPECT_EQ(m_box.maskedText().toStdString(), c.text);
        // The expected date comes from parsing the expected text with the box's own format, so
        // "05/12/2013" expects 5 December 2013 while the half-typed "31/12/    " expects an
        // invalid date.
        const QDate atteso = QDate::fromString(QString::fromLatin1(c.text), ui::DateEdit::format());
        EXPECT_EQ(m_box.date(), atteso);
        // Only the row that clears the selection expects the empty mask; every other row expects
        // false.
        EXPECT_EQ(m_box.isEmptyMask(), m_box.maskedText() == ui::DateEdit::emptyMask());
    }
}

TEST_F(DateBox, ACompleteTextThatIsNoDayGivesNoDate)
{
    // Each text fills the mask completely but names no day: a 31st of February, day 00 and month
    // 13, typed both with and without slashes.
    for (const char* typed : {"31022025", "00/01/2025", "12/13/2025"}) {
        SCOPED_TRACE(typed);
        m_box.setDate(QDate(2013, 3, 5));
        QTest::keyClick(&m_box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&m_box, QString::fromLatin1(typed));
        EXPECT_FALSE(m_box.date().isValid()) << m_box.maskedText().toStdString();
        EXPECT_FALSE(m_box.isEmptyMask());
    }
}

TEST_F(DateBox, APickerReportsEachNewDayAndGetsItsDayBackWhenLeftWithoutOne)
{
    m_box.setAlwaysDate(true);
    m_box.setDate(QDate(2026, 1, 1));
    QSignalSpy giorni(&m_box, &ui::DateEdit::dateChanged);
    QTest::keyClick(&m_box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&m_box, QStringLiteral("31/12/2025"));
    // The spy starts after setDate, so that call is not counted; of the ten keystrokes only the
    // one completing the date should count.
    ASSERT_EQ(giorni.count(), 1) << "half-typed texts are no day";
    EXPECT_EQ(giorni.first().first().toDate(), QDate(2025, 12, 31));

    QTest::keyClick(&m_box, Qt::Key_A, Qt::ControlModifier);
    // Four digits leave the date half typed, and losing focus should then bring back the last
    // whole day.
    QTest::keyClicks(&m_box, QStringLiteral("3102"));
    m_box.clearFocus();
    EXPECT_EQ(m_box.date(), QDate(2025, 12, 31));
    EXPECT_EQ(giorni.count(), 1) << "the day it comes back to is no new day";
}

TEST_F(DateBox, TheCalendarPicksADayAsIfTyped)
{
    m_box.setCalendarPopup(true);
    m_box.setDate(QDate(2013, 3, 5));
    QSignalSpy digitato(&m_box, &QLineEdit::textEdited);
    // F4 is the key the test uses to open the popup.
    QTest::keyClick(&m_box, Qt::Key_F4);
    auto* calendario = m_box.findChild<QCalendarWidget*>(QStringLiteral("Calendario"));
    ASSERT_NE(calendario, nullptr);
    ASSERT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->selectedDate(), QDate(2013, 3, 5));
    calendario->setSelectedDate(QDate(2013, 3, 20));
    // The Return goes to the calendar's focused child when it has one, since that child rather
    // than the calendar may hold the keyboard focus.
    QTest::keyClick(calendario->focusWidget() ? calendario->focusWidget() : calendario, Qt::Key_Return);
    EXPECT_FALSE(calendario->isVisible());
    EXPECT_EQ(m_box.date(), QDate(2013, 3, 20));
    // Qt emits textEdited only for edits made through the user interface, so one emission means
    // the pick was treated as a single typed edit.
    EXPECT_EQ(digitato.count(), 1);
}
