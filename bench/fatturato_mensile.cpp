// The monthly revenue of the Home page on 100,000 documents: the grouped query over two years against a
// bare count of the whole table, so the price of the sums over a full read stays visible.
// Its ratio is the revenue time over the count time.
#include <benchmark/benchmark.h>

#include <QDate>

#include "db/Query.h"
#include "db/Transaction.h"

#include "app/UDM.h"
#include "mainwindow/FatturatoMensile.h"

#include "support/ArchivioDocumenti.h"

namespace {

constexpr int kDocumenti = 100000;
// The archive's dates go round the ten years, so the two years' rows lie on every data page and the index
// on DATA cannot spare page reads: the query reads about what the count reads, and grouping a fifth of
// the rows may add a fifth at most.
constexpr double kObiettivo = 1.2;

TDM* g_dm = nullptr;

void BM_FatturatoMensile(benchmark::State& state)
{
    // The archive's dates run from 2010 to 2019: the last two years hold a fifth of the documents.
    const QDate oggi(2019, 6, 30);
    for (auto _ : state) {
        const FatturatoMensile fatturato = FatturatoMensile::leggi(g_dm->TSDatabase, oggi);
        benchmark::DoNotOptimize(fatturato.importo(2019, 6));
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_FatturatoMensile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ConteggioCompleto(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            db::Query::scalar(g_dm->TSDatabase, QStringLiteral("SELECT COUNT(*) FROM TFATTURE")));
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_ConteggioCompleto)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return ArchivioDocumenti::eseguiBenchmark(argc, argv, kDocumenti, g_dm, "fatturato_mensile", kObiettivo,
                                              "BM_FatturatoMensile", "BM_ConteggioCompleto");
}
