// One amount reads the same figure wherever the program shows it: in the document list, on its totals
// strip and in the document's PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "platform/MailClient.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/DBGrid.h"

#include "app/UDM.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

#include "support/PostaRegistrata.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

//! Keeps the message instead of opening a mail client.
// A credit note (its line priced as usual, every total negative) whose total, -1098.915, is stored as a
// double a hair under its half cent: rounded straight to cents it would read 1.098,91, while the money
// computed from it (ten-thousandths, then cents) reads 1.098,92.
TEST(Importi, ACreditNoteReadsTheSameFigureInTheListOnTheStripAndInItsPdf)
{
    TempProgramFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVORA_SOURCE_DIR "/templates/rep_1.ffr"),
                            folder.file(QStringLiteral("rep_1.ffr"))));
    auto dm = folder.startDataModule();
    ASSERT_TRUE(
        SqlDiretto::impostazioni(*dm, QStringLiteral("RAGIONE_SOCIALE = 'Studio Rossi S.r.l.', "
                                                     "TIPO_REPORT = 0, TIPOSTAMPA = 0, TIPODOC = 0")));
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database,
        QStringLiteral(
            "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, INDIRIZZO, CITTA, PROVINCIA, CAP, PIVA) "
            "VALUES ('Bianchi Snc', 'Via Roma 1', 'Roma', 'RM', '00100', '01234567890');\n"
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
            "MOD_PAGAMENTO, IMPOSTAPERC, SALDATO, RIVALSACK, RITENUTAACCCK, TRATTENUTACK, SPESEANTICIPATECK, "
            "IMPONIBILE, IMPOSTA, IMPORTO, IMPORTOTOTALE) VALUES ('NC1', 7, '', '%1', 4, "
            "(SELECT MAX(ID) FROM TCLIENTI), 'Bianchi Snc', 'Contanti', '22', 0, 0, 0, 0, 0, -900.75, "
            "-198.165, -1098.915, -1098.915);\n"
            "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
            "VALUES ('NC1', 'Reso merce', 1, 900.75, 1098.915);")
            .arg(QDate::currentDate().toString(Qt::ISODate))));
    dm->TFatture.refresh();

    ScriptedDialogs dialogs;
    TFMain main(*dm, dialogs);
    main.attesaTraSalvataggiMs = 0;
    PostaRegistrata posta;
    main.apriEditor = [&posta](TFFattura& editor, const QString& rnd, int tipo) {
        editor.preparaDocumento(rnd, tipo);
        editor.clientPosta = &posta;
        editor.show();
        QTest::keyClick(&editor, Qt::Key_F11);
    };
    main.show();
    main.pagine()->setCurrentIndex(1);
    ASSERT_TRUE(dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("NC1")));

    auto* griglia = main.findChild<ui::DBGrid*>(QStringLiteral("DBGridFatture"));
    ASSERT_NE(griglia, nullptr);
    const QModelIndex cella = griglia->datasetModel()->index(dm->TFatture.recordIndex(),
                                                             griglia->columnOf(QStringLiteral("IMPORTO")));
    EXPECT_EQ(cella.data().toString(), QStringLiteral("-€ 1.098,92"));

    main.BModificaDocumentoClick();
    ASSERT_EQ(posta.inviati.size(), 1) << dialogs.shown().join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(posta.inviati[0].attachment));
    const PdfText pdf(posta.inviati[0].attachment);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();

    // The strip writes the sign after the euro sign, the grid and the paper before it; the figure is one.
    const struct
    {
        const char* etichetta;
        const char* striscia;
        const char* stampa;
    } importi[] = {
        {"LImponibile", "€ -900,75", "-€ 900,75"},
        {"LImposta", "€ -198,17", "-€ 198,17"},
        {"LImporto", "€ -1.098,92", "-€ 1.098,92"},
    };
    for (const auto& i : importi) {
        SCOPED_TRACE(i.etichetta);
        auto* etichetta = main.findChild<QLabel*>(QString::fromLatin1(i.etichetta));
        ASSERT_NE(etichetta, nullptr);
        EXPECT_EQ(etichetta->text(), QString::fromUtf8(i.striscia));
        EXPECT_TRUE(pdf.firstMm(QString::fromUtf8(i.stampa))) << pdf.pageText(1).toStdString();
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    main.close();
}

} // namespace
