/*
 * Runs the crash-test program's "verifica" step on prepared program folders and checks its exit
 * code and output. Each case writes one whole invoice, adds some damaging SQL and writes
 * confermati.txt, which lists the document numbers reported as saved. A folder with no damage must
 * exit with 0. Each damaged one must exit with 1 and name its damage in the output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include "app/UDM.h"

#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

// The path is joined at compile time from the BREVORA_BIN_DIR macro.
const QString CrashTest = QStringLiteral(BREVORA_BIN_DIR "/brevora-crashtest");

// A whole document: a line of 100 at 22 %, with the totals the editor stores for it.
const char* const DocumentoIntegro =
    "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, IMPOSTAPERC, RIVALSACK, RITENUTAACCCK, "
    "TRATTENUTACK, SPESEANTICIPATECK, IMPONIBILE, IMPOSTA, IMPORTOTOTALE, IMPORTO) "
    "VALUES ('1', 1, '', '2024-03-01', 0, '22', 0, 0, 0, 0, 100, 22, 122, 122);\n"
    "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO) VALUES ('1', 'Consulenza', 1, 100);\n";

struct Verifica
{
    int codice;
    QString uscita;
};

// Waits up to 60 seconds, then joins standard output and standard error so that a message is found
// in either.
Verifica verifica(const TempProgramFolder& cartella)
{
    QProcess p;
    p.start(CrashTest, {QStringLiteral("verifica"), cartella.path()});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

// The check after each kill is what the crash test proves with: each kind of damage must be reported.
TEST(CrashTestCheck, ReportsEveryKindOfDamageAndPassesAWholeDocument)
{
    const struct
    {
        const char* nome;
        const char* danno;
        const char* atteso;
        // By default only document 1 is listed as saved, which matches the inserted invoice. The
        // lost-save case also lists 2, which the database never holds.
        const char* confermati = "1\n";
    } casi[] = {
        {"integro", "", ""},
        {"salvataggio confermato e perso", "", "danno: documento salvato e poi perso: 2", "1\n2\n"},
        {"documento senza righe", "DELETE FROM TDETTFATTURE;", "danno: documento senza righe: 1"},
        {"riga senza documento",
         "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO) VALUES ('2', 'Orfana', 1, 5);",
         "danno: riga senza documento: 2"},
        {"totale diverso dalle righe", "UPDATE TDETTFATTURE SET QTA = 2;",
         "IMPONIBILE di 1 vale 100 ma le righe danno 200.0000"},
        {"importo diverso dalle righe", "UPDATE TFATTURE SET IMPORTO = 121.99;",
         "IMPORTO di 1 vale 121.99 ma le righe danno 122.0000"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TempProgramFolder cartella;
        {
            // The data module lives only inside this block, so it is gone before the separate
            // program reads the folder.
            const auto dm = cartella.startDataModule();
            ASSERT_TRUE(SqlDiretto::esegui(dm->Database, QString::fromLatin1(DocumentoIntegro) +
                                                             QString::fromLatin1(c.danno)));
        }
        QFile confermati(cartella.file(QStringLiteral("confermati.txt")));
        ASSERT_TRUE(confermati.open(QIODevice::WriteOnly));
        confermati.write(c.confermati);
        confermati.close();
        const Verifica v = verifica(cartella);
        const QString atteso = QString::fromLatin1(c.atteso);
        // An empty expected text marks the undamaged case: exit code 0 and no text check. Example:
        // QTA = 2 makes the lines total 200 against an IMPONIBILE of 100, so the exit code must be
        // 1.
        EXPECT_EQ(v.codice, atteso.isEmpty() ? 0 : 1) << v.uscita.toStdString();
        if (!atteso.isEmpty()) {
            EXPECT_TRUE(v.uscita.contains(atteso)) << v.uscita.toStdString();
        }
    }
}
