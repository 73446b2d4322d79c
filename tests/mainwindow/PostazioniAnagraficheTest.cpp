// A customer, an article or the settings changed by another workstation while this one has them open: the
// save here writes nothing over it, says so and offers to read the record again.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "db/Connection.h"

#include "app/Credenziali.h"
#include "app/UDM.h"
#include "masterdata/UArticolo.h"
#include "masterdata/UCliente.h"
#include "settings/UOpzioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;

// One window kind under test: how to open it, which box to type into, which question it must ask,
// and the SQL that stands in for the other workstation.
struct Caso
{
    const char* finestra;
    //! Opens the window on the record and returns it.
    std::function<QWidget*(TDM&, ui::Dialogs&)> apri;
    // The object name of the line edit typed into, and the opening text the conflict question must
    // start with.
    const char* casella;
    const char* domanda;
    //! What the other workstation writes, and how this one reads the stored value back.
    const char* aggiornamento;
    // Each table holds a single row here, so a SELECT without WHERE reads that record.
    const char* lettura;
};

} // namespace

TEST(PostazioniAnagrafiche, ARecordChangedElsewhereIsNeverOverwritten)
{
    const Caso casi[] = {
        {"customer",
         [](TDM& dm, ui::Dialogs& d) -> QWidget* {
             // Left without a parent: the test deletes it at the end if it still exists.
             auto* w = new TFCliente(dm, d);
             // The current record of TClienti, which holds only the customer inserted below.
             EXPECT_TRUE(w->preparaModifica(dm.TClienti.value(QStringLiteral("ID"))));
             return w;
         },
         "EDenominazione", "Il cliente è stato modificato da un'altra postazione",
         "UPDATE TCLIENTI SET RAGIONE_SOCIALE = 'Scritto altrove'", "SELECT RAGIONE_SOCIALE FROM TCLIENTI"},
        {"article",
         [](TDM& dm, ui::Dialogs& d) -> QWidget* {
             auto* w = new TFArticolo(dm, d);
             EXPECT_TRUE(w->prepara(TFArticolo::Modo::Modifica, dm.TArticoli.value(QStringLiteral("ID"))));
             return w;
         },
         "EDescrizioneA", "L'articolo è stato modificato da un'altra postazione",
         "UPDATE TARTICOLI SET DESCRIZIONE = 'Scritto altrove'", "SELECT DESCRIZIONE FROM TARTICOLI"},
        {"settings",
         [](TDM& dm, ui::Dialogs& d) -> QWidget* {
             auto* w = new TFOpzioni(dm, d);
             w->prepara();
             return w;
         },
         "EDenominazione", "Le impostazioni sono state modificate da un'altra postazione",
         "UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Scritto altrove'", "SELECT RAGIONE_SOCIALE FROM TIMPOSTAZIONI"},
    };
    for (const Caso& c : casi) {
        // No keeps what was typed here, while Yes reads the record again; each window kind runs
        // both ways.
        for (const Answer risposta : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(std::string(c.finestra) + (risposta == Answer::Yes ? ", reload" : ", keep"));
            // A fresh folder for each of the six runs, so no run sees another run's writes.
            TempProgramFolder cartella;
            auto dm = cartella.startDataModule();
            ASSERT_TRUE(SqlDiretto::esegui(dm->Database, QStringLiteral(
                "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CFISCALE) VALUES ('Rossi Srl', '');\n"
                "INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) VALUES ('A1', 'Consulenza', 22, 10);")));
            ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("RAGIONE_SOCIALE = 'Studio Bianchi', "
                                                                     "PIVA = '01234567890'")));
            dm->TClienti.refresh();
            dm->TArticoli.refresh();
            ScriptedDialogs dialogs;
            // The QPointer turns null if the window deletes itself, which the check below would
            // catch.
            QPointer<QWidget> finestra = c.apri(*dm, dialogs);
            finestra->show();
            // The window is made active so the typed keys reach the box.
            QApplication::setActiveWindow(finestra);
            auto* casella = finestra->findChild<QLineEdit*>(QString::fromLatin1(c.casella));
            ASSERT_NE(casella, nullptr);
            casella->setFocus();
            // Selecting everything first means the typed text replaces the old value instead of
            // joining it.
            casella->selectAll();
            QTest::keyClicks(casella, QStringLiteral("Scritto qui"));

            {
                // A second connection to the same database file plays the other workstation. The
                // scope ends it before this one saves.
                db::Connection altra;
                altra.attach(Credenziali::parametri(dm->percorsoDatabase()));
                ASSERT_TRUE(SqlDiretto::esegui(altra, QString::fromUtf8(c.aggiornamento)));
            }
            // Queued before the click, so the conflict question consumes it.
            dialogs.queueAnswer(risposta);
            QTest::mouseClick(finestra->findChild<QPushButton*>(QStringLiteral("BSalva")), Qt::LeftButton);

            // Exactly one question is asked, and it must be the conflict one.
            ASSERT_EQ(dialogs.questions().size(), 1) << dialogs.shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(dialogs.questions().first().startsWith(QString::fromUtf8(c.domanda)))
                << dialogs.questions().first().toStdString();
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
            // In both branches the stored value remains the other workstation's.
            EXPECT_EQ(SqlDiretto::leggi(dm->Database, QString::fromUtf8(c.lettura)).toString(),
                      QStringLiteral("Scritto altrove"));
            ASSERT_TRUE(finestra) << "the window stays open";
            EXPECT_EQ(casella->text(), risposta == Answer::Yes ? QStringLiteral("Scritto altrove")
                                                               : QStringLiteral("Scritto qui"));
            if (risposta == Answer::Yes) {
                // Read again, the record saves: the value of the other workstation and nothing from here.
                dialogs.clear();
                QTest::mouseClick(finestra->findChild<QPushButton*>(QStringLiteral("BSalva")), Qt::LeftButton);
                EXPECT_TRUE(dialogs.questions().isEmpty()) << dialogs.questions().join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
            }
            // Only deleted when still alive, since the QPointer may have gone null.
            if (finestra) {
                finestra->hide();
                delete finestra;
            }
        }
    }
}
