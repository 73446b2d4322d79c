// Reloading the shared documents dataset on 100,000 documents (select, fetch into rows, calculated fields)
// against a bare fetch of the same select, so the price of the dataset layer stays visible.
// Prints "ratio: X.XX" (dataset time / bare fetch time).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "support/RatioReporter.h"

#include <QCoreApplication>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/UDM.h"

#include "support/TempProgramFolder.h"

namespace {

constexpr int kDocumenti = 100000;

// One statement that numbers its rows inside the engine: a hundred thousand single inserts from here
// would spend longer on round trips than the benchmark itself. The counter comes from two copies of a
// recursive list below the engine's recursion limit, multiplied. The rows vary like real ones: all five
// kinds, ten years of dates, suffixes empty, set and NULL, a thousand customer names.
const QString kRiempiFatture = QStringLiteral(R"SQL(
INSERT INTO TFATTURE (ID, RND, ID_CLIENTE, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, INDIRIZZO, CITTA,
    PROVINCIA, CAP, PIVA, CFISCALE, NOTE, BANCA, MOD_PAGAMENTO, IMPONIBILE, IMPOSTAPERC, IMPOSTA, IMPORTO,
    SALDATO, RIVALSACK, RIVALSAVATOT, RIVALSAPERC, SPESEANTICIPATECK, SPESEANTICIPATE, RITENUTAACCCK,
    RITENUTAACCPERC, RITENUTAACCSUL, RITENUTATOTALE, LEGGEESENZIONE, IMPORTOTOTALE, TIPODOC)
WITH RECURSIVE R AS (SELECT 0 AS N FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < 999),
    CONTATORE AS (SELECT A.N * 100 + B.N AS I FROM R A CROSS JOIN R B WHERE B.N < 100)
SELECT NULL, CAST(1000000 + I AS VARCHAR(20)), MOD(I, 997) + 1, I / 5 + 1,
    CASE MOD(I, 3) WHEN 0 THEN '' WHEN 1 THEN '/A' ELSE NULL END,
    DATEADD(MOD(I, 3650) DAY TO DATE '2010-01-01'), 'Cliente ' || MOD(I, 997), 'Via Roma ' || MOD(I, 200),
    'Milano', 'MI', '20100', '01234567890', 'RSSMRA80A01F205X', 'Pagamento a 30 giorni', 'Banca di Milano',
    'Rimessa Diretta', MOD(I, 1000) * 1.5, '22', MOD(I, 1000) * 0.33, MOD(I, 1000) * 1.83, MOD(I, 2), 0, 0,
    4, 0, 0, 0, 20, 100, 0, '', MOD(I, 1000) * 1.83, MOD(I, 5)
FROM CONTATORE
)SQL");

TDM* g_dm = nullptr;

void BM_TFattureRiapertura(benchmark::State& state)
{
    db::Dataset& fatture = g_dm->TFatture;
    for (auto _ : state) {
        fatture.close();
        fatture.open();
        benchmark::DoNotOptimize(fatture.count());
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_TFattureRiapertura)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_QueryNuda(benchmark::State& state)
{
    db::Transaction& transazione = g_dm->TFatture.transaction();
    const QString select = g_dm->TFatture.selectSql();
    for (auto _ : state) {
        db::Query query(transazione, select);
        query.exec();
        int righe = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.row());
            ++righe;
        }
        benchmark::DoNotOptimize(righe);
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_QueryNuda)->Unit(benchmark::kMillisecond)->MinTime(3.0);


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::unique_ptr<TempProgramFolder> cartella;
    std::unique_ptr<TDM> dm;
    try {
        cartella = std::make_unique<TempProgramFolder>();
        dm = cartella->startDataModule();
        db::Query::execute(dm->TSDatabase, kRiempiFatture);
        dm->TSDatabase.commit();
        dm->TSDatabase.start();
        dm->TFatture.close();
        dm->TFatture.open();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "preparazione non riuscita: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    if (dm->TFatture.count() != kDocumenti) {
        std::fprintf(stderr, "attesi %d documenti, trovati %d\n", kDocumenti, dm->TFatture.count());
        return 1;
    }
    g_dm = dm.get();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_dm = nullptr;

    const double dataset = reporter.time("BM_TFattureRiapertura");
    const double bare = reporter.time("BM_QueryNuda");
    if (dataset > 0.0 && bare > 0.0)
        std::printf("ratio: %.2f\n", dataset / bare);
    return 0;
}
