// "Stampa" on the three list pages opens the preview of what the page shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "db/Dataset.h"
#include "report/PreviewDialog.h"

#include "app/UDM.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

// The page count of the preview the button opens, which is closed at once; -1 when none opened.
int anteprimaAperta(QPushButton* stampa)
{
    // Stays -1 unless the timer callback finds a preview dialog as the active modal widget.
    int pagine = -1;
    // The zero-delay timer runs inside the modal event loop that the click starts, so it sees the
    // preview while the preview is open.
    QTimer::singleShot(0, [&] {
        if (auto* anteprima = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            pagine = anteprima->pageCount();
            // Rejecting the preview ends its modal loop, which lets mouseClick return with the
            // page count already stored.
            anteprima->reject();
        }
    });
    QTest::mouseClick(stampa, Qt::LeftButton);
    return pagine;
}

// Each of the three list pages gets one row before the window opens, so each preview has something
// to print.
TEST(StampaElenchi, EachListPrintsWhatItsPageShows)
{
    TempProgramFolder folder;
    auto dm = folder.startDataModule();
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database,
        QStringLiteral(
            "INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Studio Rossi');\n"
            "INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES ('A', 'B', 1);\n"
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO, TIPODOC) "
            "VALUES ('1', 1, '', CURRENT_DATE, 'Rossi', 10, 0, 0);\n")));
    // With a company name set, the first show does not open the settings window before the lists.
    ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("RAGIONE_SOCIALE = 'Demo'")));
    // The datasets are reloaded so they hold the rows just committed by the direct SQL.
    for (db::Dataset* d : {&dm->TClienti, &dm->TArticoli, &dm->TFatture})
        d->refresh();
    ScriptedDialogs dialogs;
    TFMain main(*dm, dialogs);
    // Closing the window at the end then waits for nothing.
    main.attesaTraSalvataggiMs = 0;
    main.show();

    const struct
    {
        int pagina;
        const char* nome;
    } casi[] = {{1, "BStampaDocumenti"}, {2, "BStampaClienti"}, {3, "BStampaArticoli"}};
    for (const auto& [pagina, nome] : casi) {
        SCOPED_TRACE(nome);
        main.pagine()->setCurrentIndex(pagina);
        auto* stampa = main.findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_NE(stampa, nullptr);
        // One row on each page fits on a single printed page.
        EXPECT_EQ(anteprimaAperta(stampa), 1);
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    main.close();
}

} // namespace
