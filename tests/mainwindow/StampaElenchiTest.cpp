// "Stampa" on the three list pages opens the preview of what the page shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "db/Query.h"
#include "db/Transaction.h"
#include "report/PreviewDialog.h"

#include "app/UDM.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

// The page count of the preview the button opens, which is closed at once; -1 when none opened.
int anteprimaAperta(QPushButton* stampa)
{
    int pagine = -1;
    QTimer::singleShot(0, [&] {
        if (auto* anteprima = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            pagine = anteprima->pageCount();
            anteprima->reject();
        }
    });
    QTest::mouseClick(stampa, Qt::LeftButton);
    return pagine;
}

TEST(StampaElenchi, EachListPrintsWhatItsPageShows)
{
    TempProgramFolder folder;
    auto dm = folder.startDataModule();
    {
        db::Transaction t(dm->Database);
        t.start();
        db::Query::execute(t, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Studio Rossi')"));
        db::Query::execute(t, QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES ('A', 'B', 1)"));
        db::Query::execute(t, QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, "
                                             "IMPORTO, SALDATO, TIPODOC) VALUES ('1', 1, '', CURRENT_DATE, 'Rossi', "
                                             "10, 0, 0)"));
        db::Query::execute(t, QStringLiteral("UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Demo'"));
        t.commit();
        for (db::Dataset* d : {&dm->TClienti, &dm->TArticoli, &dm->TFatture})
            d->refresh();
        dm->TSTOpzioni.commit();
        dm->TSTOpzioni.start();
        dm->TOpzioni.refresh();
    }
    ScriptedDialogs dialogs;
    TFMain main(*dm, dialogs);
    main.attesaTraSalvataggiMs = 0;
    main.show();

    for (const char* nome : {"BStampaDocumenti", "BStampaClienti", "BStampaArticoli"}) {
        SCOPED_TRACE(nome);
        auto* stampa = main.findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_NE(stampa, nullptr);
        EXPECT_EQ(anteprimaAperta(stampa), 1);
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    main.close();
}

} // namespace
