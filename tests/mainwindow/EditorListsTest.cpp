// The editor opened from the main window reaches the customer and article lists, and what the user
// picks there lands in the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "db/Query.h"
#include "db/Transaction.h"

#include "app/UDM.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

// Presses "Seleziona" on the modal list as soon as it is open.
void selezionaQuandoAperto()
{
    // singleShot(0) only queues the press, so it runs once the event loop turns, which happens
    // inside the modal list opened by the caller's next click; it must therefore be armed before
    // that click. A failed ASSERT here ends only this lambda.
    QTimer::singleShot(0, [] {
        QWidget* lista = QApplication::activeModalWidget();
        ASSERT_NE(lista, nullptr);
        auto* seleziona = lista->findChild<QPushButton*>(QStringLiteral("BSeleziona"));
        ASSERT_NE(seleziona, nullptr);
        QTest::mouseClick(seleziona, Qt::LeftButton);
    });
}

// One customer and one article are seeded, then the editor is scripted through the apriEditor
// hook; the checks run after CreaDocumento returns.
TEST(EditorLists, CustomerAndArticleChosenInTheListsReachTheDocument)
{
    TempProgramFolder folder;
    auto dm = folder.startDataModule();
    {
        // Both rows go in through one transaction, and the datasets are refreshed only after the
        // commit, so the lists opened later hold these rows.
        db::Transaction t(dm->Database);
        t.start();
        db::Query::execute(t, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) "
                                             "VALUES ('Studio Rossi', 'Milano', '01234567890')"));
        db::Query::execute(t, QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) "
                                             "VALUES ('CONS', 'Consulenza', 22, 100)"));
        t.commit();
        dm->TClienti.refresh();
        dm->TArticoli.refresh();
    }
    ScriptedDialogs dialogs;
    TFMain main(*dm, dialogs);
    main.attesaTraSalvataggiMs = 0;

    QString cliente, citta, descrizione;
    double importo = 0, netto = 0;
    // CreaDocumento calls this hook with the editor it builds, so the test drives the editor while
    // it is open. The results are copied into locals captured by reference because they are
    // checked after the call returns.
    main.apriEditor = [&](TFFattura& editor, const QString& rnd, int tipo) {
        editor.preparaDocumento(rnd, tipo);
        editor.show();
        // Armed before the click on BElenco, since that click does not return until the list
        // closes.
        selezionaQuandoAperto();
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("BElenco")), Qt::LeftButton);
        cliente = editor.documento().value(QStringLiteral("RAGIONE_SOCIALE")).toString();
        citta = editor.documento().value(QStringLiteral("CITTA")).toString();

        selezionaQuandoAperto();
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("BServizi")), Qt::LeftButton);
        // The line values are read only when exactly one line was added; otherwise the locals keep
        // their empty defaults and the expectations below fail.
        if (editor.righe().count() == 1) {
            descrizione = editor.righe().value(QStringLiteral("DESCRIZIONE")).toString();
            importo = editor.righe().value(QStringLiteral("IMPORTO")).toDouble();
            netto = editor.righe().value(QStringLiteral("IMPORTO_NETTO")).toDouble();
        }
        QTest::keyClick(&editor, Qt::Key_F9);
    };
    main.CreaDocumento(0);

    EXPECT_EQ(cliente, QStringLiteral("Studio Rossi"));
    EXPECT_EQ(citta, QStringLiteral("Milano"));
    EXPECT_EQ(descrizione, QStringLiteral("Consulenza"));
    EXPECT_EQ(importo, 100.0);
    // The article has PREZZO 100 and IVA 22, so the net line amount is 100 × 1.22 = 122 while
    // IMPORTO stays at 100.
    EXPECT_EQ(netto, 122.0);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
}

} // namespace
