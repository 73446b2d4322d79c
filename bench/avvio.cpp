// The start-up on an archive of 1,000 documents, in process: the data module's steps 1 to 8 (folders,
// attach, the upgrade list's checks, the shared datasets, the document names) and the main window built
// (step 9), against attaching the same file and fetching the shared datasets' selects with bare queries.
// The splash pause, the update server and the login wait on the user or the network and are left out.
// Its ratio is the start-up time over the bare attach and fetch; closing, on either side, is left out.
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/Credenziali.h"
#include "app/UDM.h"
#include "mainwindow/UMain.h"

#include "support/ArchivioDocumenti.h"
#include "support/ApplicazioneBenchmark.h"
#include "support/RatioReporter.h"
#include "support/ScriptedDialogs.h"

namespace {

constexpr int kDocumenti = 1000;

QString g_cartella;

void BM_Avvio(benchmark::State& state)
{
    ScriptedDialogs dialoghi;
    for (auto _ : state) {
        auto dm = std::make_unique<TDM>(g_cartella);
        std::unique_ptr<TFMain> finestra;
        TDM::PassiFinestre passi;
        passi.creaFinestraPrincipale = [&] { finestra = std::make_unique<TFMain>(*dm, dialoghi); };
        dm->DataModuleCreate(passi);
        benchmark::DoNotOptimize(finestra.get());
        // Closing is not part of the start-up, on either side.
        state.PauseTiming();
        finestra.reset();
        dm.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Avvio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AttaccoEDatiNudi(benchmark::State& state)
{
    QStringList select;
    {
        TDM dm(g_cartella);
        for (const db::Dataset* d :
             {&dm.TClienti, &dm.TArticoli, &dm.TFatture, &dm.TOpzioni, &dm.TConfigurazione})
            select << d->selectSql();
    }
    for (auto _ : state) {
        auto database = std::make_unique<db::Connection>();
        database->attach(Credenziali::parametri(g_cartella + QStringLiteral("/Database/DATABASE.FDB")));
        std::vector<std::unique_ptr<db::Transaction>> transazioni;
        for (const QString& sql : select) {
            transazioni.push_back(std::make_unique<db::Transaction>(*database));
            transazioni.back()->start();
            db::Query q(*transazioni.back(), sql);
            q.exec();
            while (q.next())
                benchmark::DoNotOptimize(q.row());
        }
        state.PauseTiming();
        transazioni.clear();
        database.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AttaccoEDatiNudi)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const auto app = applicazioneBenchmark(argc, argv);
    if (!app)
        return 1;
    const auto archivio = ArchivioDocumenti::prepara(kDocumenti);
    if (!archivio)
        return 1;
    g_cartella = archivio->cartella();

    RatioReporter reporter;
    reporter.runAll();
    reporter.printRatio("avvio", "BM_Avvio", "BM_AttaccoEDatiNudi", 1.5);
    return 0;
}
