/*
 * Tests that ui::FieldBinder shows the current row of a db::Dataset in Qt input controls, writes
 * what the user types back into that row, and refuses text it cannot store with an error shown
 * through the dialogs object. The fixture builds every test's environment in member order: a
 * temporary program folder, a connection attached to its database, a transaction started in SetUp,
 * one inserted invoice row and a dataset opened over TFATTURE. ScriptedDialogs records every
 * message, so a test can check which errors the binder showed, or that it showed none. The last
 * test checks ui::guard directly: it shows the error an action throws, returns false for it, and
 * returns true when the action completes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"

#include "app/Credenziali.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

// Members are built in declaration order and destroyed in reverse, so the connection, transaction,
// dataset and binder, each built on the one before, are declared in the order they depend on each
// other.
class FieldBinderTest : public ::testing::Test
{
protected:
    // The transaction must start after the connection attaches, and the dataset opens only after
    // the insert, so its query reads the row inside the same transaction; the tests expect that
    // row to be current.
    void SetUp() override
    {
        connection.attach(Credenziali::parametri(folder.databasePath()));
        transaction.start();
        // The tests compare against these values: IMPORTO 1234.5 must show as "1.234,50", SALDATO
        // 1 as a checked box, and ID_CLIENTE 2 through the lookup as "Rossi".
        db::Query::execute(transaction, QStringLiteral("INSERT INTO TFATTURE (NUMERO, DATA, NOTE, SALDATO, "
                                                       "MOD_PAGAMENTO, IMPORTO, ID_CLIENTE) VALUES (7, "
                                                       "'2013-03-05', 'nota', 1, 'Contanti', 1234.5, 2)"));
        dataset.open();
    }

    TempProgramFolder folder;
    db::Connection connection;
    db::Transaction transaction{connection};
    db::Dataset dataset{transaction, QStringLiteral("SELECT * FROM TFATTURE"), QStringLiteral("TFATTURE")};
    ScriptedDialogs dialogs;
    ui::FieldBinder binder{dataset, dialogs};
};

TEST_F(FieldBinderTest, ControlsShowTheCurrentRow)
{
    QLineEdit numero, importo;
    QPlainTextEdit note;
    QCheckBox saldato;
    QComboBox pagamento;
    // The stored "Contanti" must match one of these items for the combo to show it; the empty
    // first item is not the stored text.
    pagamento.addItems({"", "Carta di Credito", "Contanti"});
    ui::DateEdit data;
    QComboBox cliente;
    binder.bind(&numero, QStringLiteral("NUMERO"), ui::FieldBinder::Kind::Integer);
    binder.bind(&importo, QStringLiteral("IMPORTO"), ui::FieldBinder::Kind::Money);
    binder.bind(&note, QStringLiteral("NOTE"));
    binder.bind(&saldato, QStringLiteral("SALDATO"));
    binder.bind(&pagamento, QStringLiteral("MOD_PAGAMENTO"));
    binder.bind(&data, QStringLiteral("DATA"));
    // The lookup gives key and label pairs, so the stored key 2 is shown by its label "Rossi"
    // rather than as a number.
    binder.bindLookup(&cliente, QStringLiteral("ID_CLIENTE"), [] {
        return QList<QPair<QVariant, QString>>{{1, QStringLiteral("Bianchi")}, {2, QStringLiteral("Rossi")}};
    });
    EXPECT_EQ(numero.text(), QStringLiteral("7"));
    EXPECT_EQ(importo.text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("nota"));
    EXPECT_TRUE(saldato.isChecked());
    EXPECT_EQ(pagamento.currentText(), QStringLiteral("Contanti"));
    EXPECT_EQ(data.date(), QDate(2013, 3, 5));
    EXPECT_EQ(cliente.currentText(), QStringLiteral("Rossi"));
    // Binding and showing values alone must not put the dataset into editing.
    EXPECT_EQ(dataset.state(), db::Dataset::State::Browse);
}

TEST_F(FieldBinderTest, UserChangesReachTheRowAndAreReported)
{
    QLineEdit numero;
    QCheckBox saldato;
    ui::DateEdit data;
    QPlainTextEdit note;
    binder.bind(&numero, QStringLiteral("NUMERO"), ui::FieldBinder::Kind::Integer);
    binder.bind(&saldato, QStringLiteral("SALDATO"));
    binder.bind(&data, QStringLiteral("DATA"));
    binder.bind(&note, QStringLiteral("NOTE"));
    // Counts every userChanged emission from here on.
    QSignalSpy changed(&binder, &ui::FieldBinder::userChanged);
    saldato.show();

    // Selecting all first makes the typed "12" replace "7" instead of being added to it.
    numero.selectAll();
    QTest::keyClicks(&numero, QStringLiteral("12"));
    // The first keystroke alone switches the dataset to Edit.
    EXPECT_EQ(dataset.state(), db::Dataset::State::Edit);
    EXPECT_EQ(dataset.value(QStringLiteral("NUMERO")).toInt(), 12);
    QTest::mouseClick(&saldato, Qt::LeftButton);
    // The click unchecks the box that SALDATO 1 had checked, so the row now holds 0.
    EXPECT_EQ(dataset.value(QStringLiteral("SALDATO")).toInt(), 0);
    data.selectAll();
    // Only digits are typed; the expected date shows the mask supplies the separators, as in
    // 31/12/2013.
    QTest::keyClicks(&data, QStringLiteral("31122013"));
    EXPECT_EQ(dataset.value(QStringLiteral("DATA")).toDate(), QDate(2013, 12, 31));
    // The cursor goes to the end so "!" is added after "nota".
    note.moveCursor(QTextCursor::End);
    QTest::keyClicks(&note, QStringLiteral("!"));
    EXPECT_EQ(dataset.value(QStringLiteral("NOTE")).toString(), QStringLiteral("nota!"));
    // At least one change is reported for each of the four controls; a control may report once per
    // keystroke.
    EXPECT_GE(changed.count(), 4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(FieldBinderTest, DateEditEmptyMaskAndInvalidDay)
{
    ui::DateEdit data;
    binder.bind(&data, QStringLiteral("DATA"));
    data.setFocus();
    data.selectAll();
    QTest::keyClicks(&data, QStringLiteral("31022013"));
    // Emitted directly, so the check that runs when editing ends runs without moving the focus.
    emit data.editingFinished();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("'31/02/2013' non è una data valida.")});
    // The refused text never reached the row.
    EXPECT_EQ(dataset.value(QStringLiteral("DATA")).toDate(), QDate(2013, 3, 5));
    EXPECT_EQ(data.date(), QDate(2013, 3, 5));

    // Emptied by a program such as a screen reader's, the box empties the field as typing would.
    data.clear();
    EXPECT_TRUE(data.isEmptyMask());
    // An empty mask keeps its separators, with spaces in place of digits.
    EXPECT_EQ(data.maskedText(), QStringLiteral("  /  /    "));
    EXPECT_FALSE(data.date().isValid());
    EXPECT_TRUE(dataset.value(QStringLiteral("DATA")).isNull());
}

TEST_F(FieldBinderTest, ANumberBoxRefusesTextThatIsNoNumber)
{
    QLineEdit importo;
    binder.bind(&importo, QStringLiteral("IMPORTO"), ui::FieldBinder::Kind::Money);
    importo.selectAll();
    QTest::keyClicks(&importo, QStringLiteral("12,5"));
    EXPECT_EQ(dataset.value(QStringLiteral("IMPORTO")).toDouble(), 12.5);
    // setText clears the modified flag, so it is set again to make the text count as the user's
    // own edit.
    importo.setText(QStringLiteral("abc"));
    importo.setModified(true);
    emit importo.editingFinished();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("'abc' non è un valore numerico valido.")});
    // After the refusal the box shows the last accepted value in money form: 12.5 becomes "12,50".
    EXPECT_EQ(importo.text(), QStringLiteral("12,50"));
}

// Both a db::DbError and a std::runtime_error are caught; their messages are shown in the order
// thrown, and the action that completes returns true with no message.
TEST(Guard, ShowsTheErrorMessageAndEndsOnlyTheAction)
{
    ScriptedDialogs dialogs;
    EXPECT_FALSE(ui::guard(dialogs, [] { throw db::DbError(QStringLiteral("messaggio del motore")); }));
    EXPECT_FALSE(ui::guard(dialogs, [] { throw std::runtime_error("'abc' non è un valore numerico valido"); }));
    EXPECT_TRUE(ui::guard(dialogs, [] {}));
    EXPECT_EQ(dialogs.errors(), (QStringList{QStringLiteral("messaggio del motore"),
                                             QStringLiteral("'abc' non è un valore numerico valido")}));
}

} // namespace
