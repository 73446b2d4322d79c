/*
 * Checks that e-mailing a document renders the report to a PDF in the temporary folder and then
 * hands one message with subject, body, recipient and that PDF to the mail client. Each test calls
 * InviaDocumentoEmail with the fixture's report, its DatiEmail, a recording mail client and
 * scripted dialogs. It then inspects the recorded messages, the dialogs shown and the files on
 * disk. Subject, file name and PDF title come from the DatiEmail fields, while the page text comes
 * from the report's variable and data sources. A failure to write, lay out or send returns false
 * and shows exactly one error dialog.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/MailClient.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "report/RowsSource.h"
#include "printing/MailDocumento.h"

#include "support/PostaRegistrata.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"

namespace {

// A mail client that keeps what it was given and answers with a chosen code; it also notes whether
// the attachment was already on disk when the message went out.
// A page with a heading from the document row and one band per line, like the document templates.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="1" name="Prova">
  <page name="Page1" paper="A4" orientation="portrait"
        marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <band kind="header" name="Header1" height="10">
    <text left="0" top="0" width="190" height="8" text="[TIPODOC] [Doc.NUMERO]"/>
  </band>
  <band kind="masterData" name="MasterData1" height="6" source="Righe">
    <text left="0" top="0" width="190" height="5" text="[Righe.DESCRIZIONE]"/>
  </band>
</report>)";

//! The Title, Author and Subject lines of `pdfinfo`, as "Key: value" with the padding removed.
QMap<QString, QString> pdfInfo(const QString& path)
{
    // Every output line whose colon is past the first character becomes an entry, so the map holds
    // whatever keys the tool prints, not only the three used here.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // If the tool cannot be started or times out, the output read below is empty, so the map is
    // empty and lookups give empty strings, failing the comparisons rather than crashing.
    process.waitForFinished(60000);
    QMap<QString, QString> info;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

class MailDocumentoTest : public ::testing::Test
{
protected:
    // The template and data sources are set before the DatiEmail fields, and cartellaTemp points
    // at a subfolder created here, so every test starts with a writable folder and an empty one to
    // check for leftover files.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("temp")));
        m_report.setTemplate(report::ReportTemplate::fromXml(kTemplate));
        setDocument(QStringLiteral("Prima riga"));
        m_dati.NomeTipoCorrente = QStringLiteral("Preventivo");
        // Deliberately differs from the "15/A" in the Doc source: a subject or file name built
        // from the page data instead of these fields would show up as a mismatch.
        m_dati.NUMERO = 15;
        m_dati.DATA = QDate(2013, 3, 5);
        m_dati.EMAIL = QStringLiteral("cliente@example.it");
        m_dati.RAGIONE_SOCIALE = QStringLiteral("Rossi & Figli S.r.l.");
        m_dati.cartellaTemp = tempFolder();
    }

    // Replaces both data sources, so calling it again between sends changes only the line text
    // while kind and number stay the same.
    void setDocument(const QString& descrizione)
    {
        m_report.setVariable(QStringLiteral("TIPODOC"), QStringLiteral("Preventivo N°"));
        m_report.setDataSource(QStringLiteral("Doc"), std::make_shared<report::RowsSource>(
                                                          QList<QVariantMap>{{{"NUMERO", "15/A"}}}));
        m_report.setDataSource(
            QStringLiteral("Righe"),
            std::make_shared<report::RowsSource>(QList<QVariantMap>{{{"DESCRIZIONE", descrizione}}}));
    }

    QString tempFolder() const { return QDir(m_folder.path()).filePath(QStringLiteral("temp")); }

    // Returns the function's own success flag; the messages, dialogs and files it leaves behind
    // are read from the members below.
    bool invia(platform::MailClient& mail) { return InviaDocumentoEmail(m_report, m_dati, mail, m_dialogs); }

    QTemporaryDir m_folder;
    report::Report m_report;
    DatiEmail m_dati;
    ScriptedDialogs m_dialogs;
};

} // namespace

TEST_F(MailDocumentoTest, OpensOneMessageWithSubjectTextRecipientAndThePdf)
{
    PostaRegistrata mail;
    EXPECT_TRUE(invia(mail));

    ASSERT_EQ(mail.inviati.size(), 1);
    const platform::MailMessage& m = mail.inviati.first();
    // The subject is "Invio", the kind, the number, "del" and the date as day-month-year with
    // dashes.
    EXPECT_EQ(m.subject, QStringLiteral("Invio Preventivo 15 del 05-03-2013"));
    EXPECT_EQ(m.body, QStringLiteral("Alleghiamo alla presente il documento in oggetto.\r\n"
                                     "Con l'occasione, porgiamo distinti saluti.\r\n"
                                     "\r\n"
                                     "Rossi & Figli S.r.l."));
    EXPECT_EQ(m.recipient, QStringLiteral("cliente@example.it"));
    // The PDF is named kind, underscore and number, and is placed in cartellaTemp as an absolute
    // path.
    EXPECT_EQ(m.attachment, QDir(tempFolder()).absoluteFilePath(QStringLiteral("Preventivo_15.pdf")));
    EXPECT_EQ(m.attachment, PercorsoPdfEmail(m_dati));
    // value(0) gives false when no flag was recorded, so an empty list fails this check instead of
    // going out of range.
    EXPECT_TRUE(mail.allegatoPresente.value(0)) << "the PDF must be written before the client opens";
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(MailDocumentoTest, RecipientOnlyWhenTheCustomerHasAnAddress)
{
    const struct
    {
        const char* name;
        QString EMAIL;
        QString recipient;
    } cases[] = {
        {"an address", QStringLiteral("info@cliente.it"), QStringLiteral("info@cliente.it")},
        {"no address", QString(), QString()},
        {"only blanks", QStringLiteral("   "), QString()},
        {"blanks around", QStringLiteral(" info@cliente.it "), QStringLiteral("info@cliente.it")},
    };
    // Each case uses a fresh client, so exactly one recorded message per case proves the send
    // still happens when the recipient ends up empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dati.EMAIL = c.EMAIL;
        PostaRegistrata mail;
        EXPECT_TRUE(invia(mail));
        ASSERT_EQ(mail.inviati.size(), 1);
        EXPECT_EQ(mail.inviati.first().recipient, c.recipient);
        // Even without a usable address the PDF is still attached, leaving the user to fill in the
        // recipient.
        EXPECT_FALSE(mail.inviati.first().attachment.isEmpty());
    }
}

TEST_F(MailDocumentoTest, SubjectAndFileNameFollowKindNumberAndDate)
{
    const struct
    {
        QString NomeTipoCorrente;
        int NUMERO;
        QDate DATA;
        QString subject;
        QString file;
    } cases[] = {
        {QStringLiteral("Fattura"), 12, QDate(2013, 3, 5), QStringLiteral("Invio Fattura 12 del 05-03-2013"),
         QStringLiteral("Fattura_12.pdf")},
        {QStringLiteral("Nota di credito"), 1234, QDate(2024, 12, 31),
         QStringLiteral("Invio Nota di credito 1234 del 31-12-2024"),
         QStringLiteral("Nota di credito_1234.pdf")},
        {QStringLiteral("Fattura Proforma"), 7, QDate(2020, 1, 9),
         QStringLiteral("Invio Fattura Proforma 7 del 09-01-2020"), QStringLiteral("Fattura Proforma_7.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        m_dati.NomeTipoCorrente = c.NomeTipoCorrente;
        m_dati.NUMERO = c.NUMERO;
        m_dati.DATA = c.DATA;
        PostaRegistrata mail;
        EXPECT_TRUE(invia(mail));
        ASSERT_EQ(mail.inviati.size(), 1);
        EXPECT_EQ(mail.inviati.first().subject, c.subject);
        // Spaces in the kind name are kept in the file name, and the number has no padding, unlike
        // the day and month in the subject, which get a leading zero.
        EXPECT_EQ(QFileInfo(mail.inviati.first().attachment).fileName(), c.file);
        // Checks the file on disk as well as the path handed to the client.
        EXPECT_TRUE(QFileInfo::exists(QDir(tempFolder()).filePath(c.file)));
    }
}

TEST_F(MailDocumentoTest, PdfCarriesTheDocumentAndBrevoraAsAuthorAndSubject)
{
    PostaRegistrata mail;
    ASSERT_TRUE(invia(mail));
    const QString pdf = PercorsoPdfEmail(m_dati);

    const PdfText text(pdf);
    ASSERT_TRUE(text.ok()) << text.error().toStdString();
    // Page text is the heading and the single band line joined by spaces, taken from the report
    // sources rather than from DatiEmail.
    EXPECT_EQ(text.pageText(1), QStringLiteral("Preventivo N° 15/A Prima riga"));

    const QMap<QString, QString> info = pdfInfo(pdf);
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("Brevora"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")),
              QStringLiteral("Brevora - software di fatturazione - www.brevora.it"));
    // The title combines kind and number from DatiEmail, so it reads 15 while the page itself
    // shows 15/A.
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Preventivo 15"));
}

TEST_F(MailDocumentoTest, SecondEmailOfTheSameDocumentOverwritesItsPdfWithoutAsking)
{
    PostaRegistrata mail;
    ASSERT_TRUE(invia(mail));
    // Changes only the line text; the path stays the same because kind and number do.
    setDocument(QStringLiteral("Riga corretta"));
    ASSERT_TRUE(invia(mail));

    ASSERT_EQ(mail.inviati.size(), 2);
    EXPECT_EQ(mail.inviati.at(0).attachment, mail.inviati.at(1).attachment);
    // A single file in the folder shows the second send rewrote the first PDF instead of creating
    // a numbered copy.
    EXPECT_EQ(QDir(tempFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Preventivo_15.pdf")});
    const PdfText text(PercorsoPdfEmail(m_dati));
    ASSERT_TRUE(text.ok()) << text.error().toStdString();
    EXPECT_EQ(text.pageText(1), QStringLiteral("Preventivo N° 15/A Riga corretta"));
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(MailDocumentoTest, ClientRefusalShowsItsCodeAndKeepsThePdf)
{
    const struct
    {
        int code;
        QString message;
    } cases[] = {
        {1, QStringLiteral("E-Mail non inviata:  (1).")},
        {-1, QStringLiteral("E-Mail non inviata:  (-1).")},
        {3, QStringLiteral("E-Mail non inviata:  (3).")},
        {26, QStringLiteral("E-Mail non inviata:  (26).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_dialogs.clear();
        // Removing the PDF first makes the later existence check prove that this very case wrote
        // it.
        QFile::remove(PercorsoPdfEmail(m_dati));
        // The client answers with this code; every non-zero value here, negative included, counts
        // as a refusal.
        PostaRegistrata mail(c.code);
        EXPECT_FALSE(invia(mail));
        EXPECT_EQ(mail.inviati.size(), 1);
        // The message text is matched exactly, and clearing the dialogs at the top of the loop
        // keeps earlier cases out of the list.
        EXPECT_EQ(m_dialogs.errors(), QStringList{c.message});
        EXPECT_EQ(m_dialogs.shown(), m_dialogs.errors());
        EXPECT_TRUE(QFileInfo::exists(PercorsoPdfEmail(m_dati)));
    }
}

TEST_F(MailDocumentoTest, MissingTempFolderShowsTheWriteErrorAndSendsNothing)
{
    // Points at a folder that is never created, so writing the PDF fails before any message is
    // built.
    m_dati.cartellaTemp = QDir(m_folder.path()).filePath(QStringLiteral("manca"));
    PostaRegistrata mail;
    EXPECT_FALSE(invia(mail));
    EXPECT_TRUE(mail.inviati.isEmpty());
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.errors(), m_dialogs.shown());
    // The error only has to mention the file name; the rest of its wording is not fixed.
    EXPECT_TRUE(m_dialogs.errors().first().contains(QLatin1String("Preventivo_15.pdf")))
        << m_dialogs.errors().first().toStdString();
}

TEST_F(MailDocumentoTest, TemplateTheEngineCannotLayOutShowsItsMessageAndSendsNothing)
{
    // Edits the template already held by the report so its only band asks for a field the Righe
    // source lacks, which makes layout fail.
    m_report.reportTemplate().masterBand()->objects.front()->text = QStringLiteral("[Righe.MANCA]");
    PostaRegistrata mail;
    EXPECT_FALSE(invia(mail));
    EXPECT_TRUE(mail.inviati.isEmpty());
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.errors(), m_dialogs.shown());
    EXPECT_TRUE(m_dialogs.errors().first().contains(QLatin1String("MANCA"), Qt::CaseInsensitive))
        << m_dialogs.errors().first().toStdString();
    // A failed layout must leave no partial PDF behind.
    EXPECT_FALSE(QFileInfo::exists(PercorsoPdfEmail(m_dati)));
}
