// The lines grid from the keyboard: Ctrl+Delete removes a line after asking, Ctrl+F finds a line, and
// the line buttons leave the focus on the current line's first column.
#include <QPushButton>
#include <QTest>

#include "ui/DBGrid.h"

#include "EditorFixture.h"

namespace {

using RigheTastiera = EditorFixture;

// The document from documento has one line. The first Ctrl+Delete is answered No and keeps it; the
// second is answered Yes and removes it. The question is recorded once per keypress, and the
// editor is marked modified.
TEST_F(RigheTastiera, CtrlDeleteRemovesTheLineOnlyWhenTheAnswerIsYes)
{
    const QString rnd = documento(1, QDate(2013, 3, 5));
    TFFattura& e = apri(0, rnd);
    auto* griglia = controllo<ui::DBGrid>("DBGArticoli");
    ASSERT_NE(griglia, nullptr);
    griglia->setFocus();

    dialogs().queueAnswer(ui::Dialogs::Answer::No);
    QTest::keyClick(griglia, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.righe().count(), 1);

    dialogs().queueAnswer(ui::Dialogs::Answer::Yes);
    QTest::keyClick(griglia, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.righe().count(), 0);
    // QStringList(2, text) holds two equal entries, because the refused press asks the question
    // too.
    EXPECT_EQ(dialogs().questions(), QStringList(2, QStringLiteral("Eliminare la riga selezionata?")));
    EXPECT_TRUE(stato().Modificato);
    // Nothing is written until the document is saved.
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(rnd)), 1);
}

// Adding a line to the one-line document makes row 1 current at column 0. Deleting the current
// line brings the count back to 1 and keeps column 0.
TEST_F(RigheTastiera, LineButtonsLeaveTheFocusOnTheFirstColumn)
{
    TFFattura& e = apri(0, documento(1, QDate(2013, 3, 5)));
    auto* griglia = controllo<ui::DBGrid>("DBGArticoli");
    ASSERT_NE(griglia, nullptr);
    QTest::mouseClick(controllo<QPushButton>("BAggiungiRiga"), Qt::LeftButton);
    EXPECT_EQ(griglia->currentIndex().column(), 0);
    EXPECT_EQ(griglia->currentIndex().row(), 1);
    QTest::mouseClick(controllo<QPushButton>("BEliminaRiga"), Qt::LeftButton);
    EXPECT_EQ(e.righe().count(), 1);
    EXPECT_EQ(griglia->currentIndex().column(), 0);
}


TEST_F(RigheTastiera, CtrlFFindsALineByItsTextAndSaysWhenNoneHasIt)
{
    TFFattura& e = apri(0, documento(1, QDate(2013, 3, 5)));
    e.aggiungiArticolo(QVariant(), QStringLiteral("P1"), QStringLiteral("Sopralluogo in cantiere"), 80);
    auto* griglia = controllo<ui::DBGrid>("DBGArticoli");
    ASSERT_NE(griglia, nullptr);
    griglia->setFocus();
    griglia->setCurrentIndex(griglia->model()->index(0, 0));

    // The search text is upper case while the line reads "cantiere", so finding row 1 shows the
    // match ignores case. The grid row and the record index of the lines move together.
    dialogs().queueText(QStringLiteral("CANTIERE"));
    QTest::keyClick(griglia, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(griglia->currentIndex().row(), 1);
    EXPECT_EQ(e.righe().recordIndex(), 1);

    // A text that no line holds shows the not-found message and leaves the current row where it
    // was.
    dialogs().queueText(QStringLiteral("nessuna riga"));
    QTest::keyClick(griglia, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs().shown().last(), QStringLiteral("Testo \"nessuna riga\" non trovato."));
    EXPECT_EQ(griglia->currentIndex().row(), 1);
}

} // namespace
