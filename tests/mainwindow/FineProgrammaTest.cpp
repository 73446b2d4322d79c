// Ending on a signal from the system inside the program: an open editor with unsaved changes closes as
// if its close question had been answered No, and the main window then closes storing its layouts.
#include <csignal>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/TerminationSignals.h"
#include "ui/CloseRule.h"
#include "ui/MessageDialogs.h"

#include "app/UDM.h"
#include "documents/StatoEditore.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

class FineProgramma : public testing::Test
{
protected:
    void SetUp() override { m_dm = m_cartella.startDataModule(); }
    void TearDown() override { ui::setEnding(false); }

    //! The main window shown on \a dialogs, ended by the signals as the program ends it.
    TFMain& mostra(ui::Dialogs& dialogs)
    {
        m_finestra = std::make_unique<TFMain>(*m_dm, dialogs);
        m_finestra->attesaTraSalvataggiMs = 0;
        m_finestra->show();
        QObject::connect(&m_segnali, &platform::TerminationSignals::received, m_finestra.get(),
                         [this] { ui::endProgram(m_finestra.get()); });
        return *m_finestra;
    }

    //! Changes the number of the open editor, so it holds unsaved changes.
    static void modifica(TFFattura& editor)
    {
        auto* numero = editor.findChild<QLineEdit*>(QStringLiteral("ENumero"));
        ASSERT_NE(numero, nullptr);
        QTest::keyClicks(numero, QStringLiteral("7"));
        ASSERT_TRUE(editor.stato().Modificato);
    }

    //! What the program leaves behind: nothing of the document, the main window closed, layouts stored.
    void verificaFine(bool editorVisibile)
    {
        EXPECT_FALSE(editorVisibile) << "the editor stayed open";
        EXPECT_EQ(SqlDiretto::leggi(m_dm->Database, QStringLiteral("SELECT COUNT(*) FROM TFATTURE")).toInt(),
                  0);
        EXPECT_EQ(
            SqlDiretto::leggi(m_dm->Database, QStringLiteral("SELECT COUNT(*) FROM TDETTFATTURE")).toInt(),
            0);
        EXPECT_FALSE(m_finestra->isVisible());
        EXPECT_TRUE(QFile::exists(m_finestra->fileLayout())) << "the layouts were not stored";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    TempProgramFolder m_cartella;
    std::unique_ptr<TDM> m_dm;
    // After the data module: the engine took the signals when it attached the database.
    platform::TerminationSignals m_segnali;
    std::unique_ptr<TFMain> m_finestra;
};

} // namespace

TEST_F(FineProgramma, AModifiedEditorIsClosedDiscardingWithoutAQuestion)
{
    ScriptedDialogs dialogs;
    TFMain& finestra = mostra(dialogs);
    bool visibile = true;
    finestra.apriEditor = [&](TFFattura& editor, const QString& rnd, int tipo) {
        QTimer::singleShot(0, &editor, [&] {
            modifica(editor);
            std::raise(SIGTERM);
        });
        editor.ApriDocumento(rnd, tipo);
        visibile = editor.isVisible();
    };
    finestra.CreaDocumento(0);

    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().join(QLatin1Char('\n')).toStdString();
    verificaFine(visibile);
}

TEST_F(FineProgramma, TheOpenCloseQuestionEndsAsAnsweredNo)
{
    ui::MessageDialogs dialogs;
    TFMain& finestra = mostra(dialogs);
    bool visibile = true;
    QString domanda;
    finestra.apriEditor = [&](TFFattura& editor, const QString& rnd, int tipo) {
        QTimer::singleShot(0, &editor, [&] {
            modifica(editor);
            // The signal comes while the editor asks whether to save.
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    domanda = box->text();
                std::raise(SIGTERM);
            });
            QTest::keyClick(&editor, Qt::Key_Escape);
        });
        editor.ApriDocumento(rnd, tipo);
        visibile = editor.isVisible();
    };
    finestra.CreaDocumento(0);

    EXPECT_EQ(domanda.toStdString(),
              "Sono state effettuate delle modifiche sulla fattura, salvare le modifiche apportate?");
    verificaFine(visibile);
}
