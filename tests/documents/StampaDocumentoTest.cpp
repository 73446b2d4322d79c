/*
 * Printing and e-mailing a document from the invoice editor of EditorFixture: F12 or the BStampa
 * button opens the report preview, F11 sends a PDF through a PostaRegistrata plugged in as the
 * editor's mail client, and F10 saves. Each test selects a report kind with impostazioni, opens a
 * stored document, and checks the scripted dialogs, the StampaInCorso flag of the editor state and
 * the archive rows. The preview is modal, so a zero-delay timer queued before the key or click
 * inspects and closes it from inside its event loop. The failing cases show that a refused or
 * failed print stores nothing of the edited note until F10.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/MailClient.h"
#include "report/PreviewDialog.h"

#include "documents/EditorFixture.h"
#include "support/PostaRegistrata.h"
#include "support/PdfText.h"

namespace {

class DocumentoEditore : public EditorFixture
{
};

// One document is opened per key, numbered 5 then 6; removing its single line makes validation
// stop both the print and the e-mail before any preview or mail, with only the message shown.
TEST_F(DocumentoEditore, PrintOrEmailWithoutLinesShowsOnlyTheValidationMessage)
{
    int numero = 5;
    for (const Qt::Key tasto : {Qt::Key_F12, Qt::Key_F11}) {
        SCOPED_TRACE(tasto == Qt::Key_F12 ? "F12" : "F11");
        dialogs().clear();
        apri(0, documento(numero++, QDate::currentDate()));
        PostaRegistrata posta;
        editor().clientPosta = &posta;
        auto* elimina = controllo<QPushButton>("BEliminaRiga");
        ASSERT_NE(elimina, nullptr);
        QTest::mouseClick(elimina, Qt::LeftButton);
        bool anteprima = false;
        // If no preview opens, this timer runs at processEvents below, finds no modal widget and
        // leaves the flag false.
        QTimer::singleShot(0, [&] {
            if (auto* p = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
                anteprima = true;
                p->close();
            }
        });
        QTest::keyClick(&editor(), tasto);
        QApplication::processEvents();
        EXPECT_FALSE(anteprima);
        EXPECT_TRUE(posta.inviati.isEmpty());
        EXPECT_EQ(dialogs().shown(),
                  QStringList{"Attenzione, il documento deve contenere almeno un dettaglio."});
        EXPECT_FALSE(stato().StampaInCorso);
        // The editor still holds the removed line as an unsaved change, so the queued No answers
        // the question that closing may ask.
        dialogs().queueAnswer(ui::Dialogs::Answer::No);
        editor().close();
    }
}

TEST_F(DocumentoEditore, UnreadableTemplateShowsTheEngineErrorAndThenSaveStores)
{
    QFile rotto(QDir(dm().cartellaProgramma()).filePath(QStringLiteral("rep_2.ffr")));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The engine rejects this template: exactly one error is shown and the flag goes back to
    // false.
    rotto.write("<report format=\"1\"><band kind=\"nessuno\"/></report>");
    rotto.close();
    ASSERT_TRUE(impostazioni("TIPO_REPORT = 1"));
    apri(0, documento(7, QDate::currentDate()));
    auto* note = controllo<QPlainTextEdit>("MNote");
    ASSERT_NE(note, nullptr);
    note->setFocus();
    QTest::keyClicks(note, "Dopo");
    QTest::keyClick(&editor(), Qt::Key_F12);
    EXPECT_EQ(dialogs().errors().size(), 1) << dialogs().shown().join("|").toStdString();
    EXPECT_FALSE(stato().StampaInCorso);
    // The failed print stored nothing, so the typed note reaches the archive only with F10.
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NOTE = 'Dopo'")), 0);
    QTest::keyClick(&editor(), Qt::Key_F10);
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NOTE = 'Dopo'")), 1);
}

// Report kind 2 without its template stops at the unavailable message, and the note still waits
// for F10.
TEST_F(DocumentoEditore, MissingCustomerTemplateThenSaveStores)
{
    ASSERT_TRUE(impostazioni("TIPO_REPORT = 2"));
    const QString rnd = documento(6, QDate::currentDate());
    apri(0, rnd);
    auto* note = controllo<QPlainTextEdit>("MNote");
    ASSERT_NE(note, nullptr);
    note->setFocus();
    QTest::keyClicks(note, "Dopo");
    QTest::keyClick(&editor(), Qt::Key_F12);
    EXPECT_EQ(dialogs().shown(),
              QStringList{"Attenzione. Il report di stampa selezionato non è dispobinibile"});
    EXPECT_FALSE(stato().StampaInCorso);
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NOTE = 'Dopo'")), 0);
    QTest::keyClick(&editor(), Qt::Key_F10);
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NOTE = 'Dopo'")), 1);
}

TEST_F(DocumentoEditore, F12ShowsThePreviewWithThePrintFlagSetAndWritesNothing)
{
    ASSERT_TRUE(impostazioni("TIPO_REPORT = 3"));
    apri(3, documento(15, QDate::currentDate(), 3));
    bool inStampa = false;
    int pagine = 0;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            // Read while the preview is open, so the flag is seen true during the preview and
            // false again after it closes.
            inStampa = stato().StampaInCorso;
            pagine = p->pageCount();
            p->close();
        }
    });
    auto* stampa = controllo<QPushButton>("BStampa");
    ASSERT_NE(stampa, nullptr);
    QTest::mouseClick(stampa, Qt::LeftButton);
    EXPECT_TRUE(inStampa);
    EXPECT_EQ(pagine, 1);
    EXPECT_FALSE(stato().StampaInCorso);
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join("|").toStdString();
}

TEST_F(DocumentoEditore, F11SendsThePdf)
{
    ASSERT_TRUE(impostazioni("TIPO_REPORT = 3"));
    apri(3, documento(15, QDate(2013, 3, 5), 3));
    PostaRegistrata posta;
    editor().clientPosta = &posta;
    QTest::keyClick(&editor(), Qt::Key_F11);
    ASSERT_EQ(posta.inviati.size(), 1) << dialogs().shown().join("|").toStdString();
    // The subject carries the number and the date as dd-MM-yyyy: 2013-03-05 becomes 05-03-2013.
    EXPECT_EQ(posta.inviati[0].subject, QStringLiteral("Invio Preventivo 15 del 05-03-2013"));
    EXPECT_TRUE(QFileInfo::exists(posta.inviati[0].attachment));
    const PdfText pdf(posta.inviati[0].attachment);
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Preventivo N° : 15")));
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Consulenza")));
    EXPECT_FALSE(stato().StampaInCorso);
}

} // namespace
