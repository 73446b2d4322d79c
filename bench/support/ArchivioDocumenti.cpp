/*
 * Fills the invoice table of a fresh program folder with one generated INSERT, reopens the dataset
 * and checks its row count; eseguiBenchmark wraps this in a whole benchmark main routine. The
 * archive owns both the folder and the data module, and the destructor releases the module first.
 * The TDM pointer handed to the benchmarks is valid only between prepara and the end of runAll.
 */
#include "support/ArchivioDocumenti.h"

#include <cstdio>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "db/DbError.h"
#include "db/Query.h"

#include "app/UDM.h"

#include "support/RatioReporter.h"
#include "support/TempProgramFolder.h"

namespace {

// One statement that numbers its rows inside the engine: two copies of a recursive list below the
// engine's recursion limit, multiplied.
const QString kRiempiFatture = QStringLiteral(R"SQL(
INSERT INTO TFATTURE (ID, RND, ID_CLIENTE, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, INDIRIZZO, CITTA,
    PROVINCIA, CAP, PIVA, CFISCALE, NOTE, BANCA, MOD_PAGAMENTO, IMPONIBILE, IMPOSTAPERC, IMPOSTA, IMPORTO,
    SALDATO, RIVALSACK, RIVALSAVATOT, RIVALSAPERC, SPESEANTICIPATECK, SPESEANTICIPATE, RITENUTAACCCK,
    RITENUTAACCPERC, RITENUTAACCSUL, RITENUTATOTALE, LEGGEESENZIONE, IMPORTOTOTALE, TIPODOC)
WITH RECURSIVE R AS (SELECT 0 AS N FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < 999),
    CONTATORE AS (SELECT A.N * 100 + B.N AS I FROM R A CROSS JOIN R B WHERE B.N < 100)
SELECT NULL, CAST(1000000 + I AS VARCHAR(20)), MOD(I, 997) + 1, I / 5 + 1,
    CASE MOD(I, 3) WHEN 0 THEN '' WHEN 1 THEN '/A' ELSE NULL END,
    DATEADD(MOD(I, 3650) DAY TO DATE '2010-01-01'),
    CASE WHEN MOD(I, 101) = 0 THEN NULL ELSE 'Cliente ' || MOD(I, 997) END, 'Via Roma ' || MOD(I, 200),
    'Milano', 'MI', '20100', '01234567890', 'RSSMRA80A01F205X', 'Pagamento a 30 giorni', 'Banca di Milano',
    'Rimessa Diretta', MOD(I, 1000) * 1.5, '22', MOD(I, 1000) * 0.33, MOD(I, 1000) * 1.83, MOD(I, 2), 0, 0,
    4, 0, 0, 0, 20, 100, 0, '', MOD(I, 1000) * 1.83, MOD(I, 5)
FROM CONTATORE WHERE I < %1
)SQL");

} // namespace

std::unique_ptr<ArchivioDocumenti> ArchivioDocumenti::prepara(int documenti)
{
    std::unique_ptr<ArchivioDocumenti> archivio(new ArchivioDocumenti);
    try {
        archivio->m_cartella = std::make_unique<TempProgramFolder>();
        archivio->m_dm = archivio->m_cartella->startDataModule();
        TDM& dm = *archivio->m_dm;
        // The %1 bound cuts a counter whose values run from 0 to 99,999 (A.N*100+B.N, with A.N up
        // to 999 and B.N below 100). So documenti=250 inserts the rows I=0..249.
        db::Query::execute(dm.TSDatabase, kRiempiFatture.arg(documenti));
        // The insert is committed and a transaction started again before TFatture is closed and
        // reopened to read the new rows.
        dm.TSDatabase.commit();
        dm.TSDatabase.start();
        dm.TFatture.close();
        dm.TFatture.open();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "preparazione non riuscita: %s\n", e.message().toLocal8Bit().constData());
        return nullptr;
    }
    // A count short of documenti is reported as a failure instead of being benchmarked on fewer
    // rows. A request above 100,000 is one such case.
    if (archivio->m_dm->TFatture.count() != documenti) {
        std::fprintf(stderr, "attesi %d documenti, trovati %d\n", documenti, archivio->m_dm->TFatture.count());
        return nullptr;
    }
    return archivio;
}

QString ArchivioDocumenti::cartella() const
{
    return m_cartella->path();
}

ArchivioDocumenti::~ArchivioDocumenti()
{
    // The data module goes before its folder.
    m_dm.reset();
}

int ArchivioDocumenti::eseguiBenchmark(int argc, char** argv, int documenti, TDM*& dm, const char* nome,
                                       double obiettivo, const char* numeratore, const char* denominatore)
{
    // Qt sees the arguments before benchmark::Initialize does; no windows are created.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const auto archivio = prepara(documenti);
    if (!archivio)
        return 1;
    // dm is set only while the benchmarks run and is cleared before archivio is destroyed at
    // return, so benchmark code must not keep it.
    dm = &archivio->dm();

    RatioReporter reporter;
    reporter.runAll();
    dm = nullptr;

    reporter.printRatio(nome, numeratore, denominatore, obiettivo);
    return 0;
}
