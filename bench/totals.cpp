// Totals of a 1,000-line document in the program's currency arithmetic against the same steps in bare
// doubles, so the price of exact rounding stays visible. Its ratio is the currency time over the double time.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "documents/Currency.h"
#include "documents/DatiTotali.h"
#include "documents/Totali.h"
#include "documents/TotaliDocumento.h"
#include "support/RatioReporter.h"

struct RigaBench
{
    double QTA;
    double IMPORTO;
};

static const std::vector<RigaBench>& righe()
{
    static const std::vector<RigaBench> tutte = [] {
        std::mt19937 generatore(20130101);
        std::uniform_int_distribution<int> quantita(1, 2000);   // 0.01 to 20.00
        std::uniform_int_distribution<int> prezzo(1, 50000000); // 0.0001 to 5,000.0000
        std::vector<RigaBench> risultato;
        for (int i = 0; i < 1000; ++i)
            risultato.push_back({quantita(generatore) / 100.0, prezzo(generatore) / 10000.0});
        return risultato;
    }();
    return tutte;
}

// A professional's invoice with every option on, so each step of the recalculation runs.
static DatiTotali documentoCompleto()
{
    DatiTotali dati;
    dati.RIVALSACK = true;
    dati.RIVALSAPERC = 4;
    dati.IMPOSTAPERC = QStringLiteral("22");
    dati.SPESEANTICIPATECK = true;
    dati.SPESEANTICIPATE = 50;
    dati.RITENUTAACCCK = true;
    dati.RITENUTAACCPERC = 20;
    dati.RITENUTAACCSUL = 100;
    dati.TRATTENUTACK = true;
    dati.TRATTENUTPERC = 6.75;
    dati.TRATTENUTASUL = 50;
    dati.RIVALSARITENUTAACCONTO = true;
    dati.righe.resize(static_cast<qsizetype>(righe().size()));
    return dati;
}

static void BM_TotaliCurrency(benchmark::State& state)
{
    DatiTotali dati = documentoCompleto();
    const std::vector<RigaBench>& tutte = righe();
    TotaliDocumento totali;
    for (auto _ : state) {
        // Written through the data pointer: QList's subscript would check for sharing on every line, a
        // price of this loop, not of the totals.
        double* importi = dati.righe.data();
        for (std::size_t i = 0; i < tutte.size(); ++i)
            importi[i] = ImportoRiga(tutte[i].QTA, tutte[i].IMPORTO, 0);
        Ricalcola(dati, totali);
        benchmark::DoNotOptimize(totali);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tutte.size()));
}
BENCHMARK(BM_TotaliCurrency);

static void BM_TotaliDouble(benchmark::State& state)
{
    const std::vector<RigaBench>& tutte = righe();
    const DatiTotali dati = documentoCompleto();
    for (auto _ : state) {
        double s = 0.0;
        for (const RigaBench& riga : tutte)
            s += riga.QTA * riga.IMPORTO;
        const double rivalsa = s * (dati.RIVALSAPERC / 100.0);
        const double imponibile = s + rivalsa;
        const double imposta = imponibile * 0.22;
        const double ritenuta =
            (dati.RITENUTAACCPERC / 100.0) * ((s + rivalsa) * dati.RITENUTAACCSUL / 100.0);
        const double enasarco = (dati.TRATTENUTPERC / 100.0) * (s * dati.TRATTENUTASUL / 100.0);
        const double totale = imponibile + imposta + dati.SPESEANTICIPATE;
        double importo = totale - ritenuta - enasarco;
        benchmark::DoNotOptimize(importo);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tutte.size()));
}
BENCHMARK(BM_TotaliDouble);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    reporter.runAll();

    reporter.printRatio("totals", "BM_TotaliCurrency", "BM_TotaliDouble", 3.0);
    return 0;
}
