// Reloading the shared documents dataset on 100,000 documents (select, fetch into rows, calculated fields)
// against a bare fetch of the same select, so the price of the dataset layer stays visible.
// Its ratio is the dataset time over the bare fetch time.
#include <string>

#include <benchmark/benchmark.h>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/UDM.h"

#include "support/ArchivioDocumenti.h"

namespace {

constexpr int kDocumenti = 100000;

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
    return ArchivioDocumenti::eseguiBenchmark(argc, argv, kDocumenti, g_dm, "dataset_open", 1.2,
                                              "BM_TFattureRiapertura", "BM_QueryNuda");
}
