#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/MailClient.h"
#include "report/PreviewDialog.h"

#include "documents/EditorFixture.h"
#include "support/PdfText.h"

namespace {

class PostaEditore final : public platform::MailClient
{
public:
    int send(const platform::MailMessage& message) override
    {
        inviati << message;
        return 0;
    }
    QList<platform::MailMessage> inviati;
};

class DocumentoEditore : public EditorFixture
{
};

TEST_F(DocumentoEditore, F12WithoutLinesShowsOnlyTheValidationMessage)
{
    apri(0, documento(5, QDate::currentDate()));
    auto* elimina = controllo<QPushButton>("BEliminaRiga");
    ASSERT_NE(elimina, nullptr);
    QTest::mouseClick(elimina, Qt::LeftButton);
    bool anteprima = false;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            anteprima = true;
            p->close();
        }
    });
    QTest::keyClick(&editor(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_FALSE(anteprima);
    EXPECT_EQ(dialogs().shown(), QStringList{"Attenzione, il documento deve contenere almeno un dettaglio."});
    EXPECT_FALSE(stato().StampaInCorso);
}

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
    EXPECT_EQ(dialogs().shown(), QStringList{"Attenzione. Il report di stampa selezionato non è dispobinibile"});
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
    PostaEditore posta;
    editor().clientPosta = &posta;
    QTest::keyClick(&editor(), Qt::Key_F11);
    ASSERT_EQ(posta.inviati.size(), 1) << dialogs().shown().join("|").toStdString();
    EXPECT_EQ(posta.inviati[0].subject, QStringLiteral("Invio Preventivo 15 del 05-03-2013"));
    EXPECT_TRUE(QFileInfo::exists(posta.inviati[0].attachment));
    const PdfText pdf(posta.inviati[0].attachment);
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Preventivo N° : 15")));
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Consulenza")));
    EXPECT_FALSE(stato().StampaInCorso);
}

} // namespace
