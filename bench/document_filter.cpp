// One keystroke in the search box of the document list on 100,000 documents (filter text built, compiled
// and run over every row, grid told, totals strip refilled) against a hand-written loop that tests the
// same conditions on the same rows and sums the same figures, so the price of the generic filter stays
// visible. Its ratio is the keystroke time over the hand-written loop time.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>

#include "db/Dataset.h"
#include "db/Query.h"
#include "ui/DateEdit.h"

#include "app/UDM.h"
#include "documents/Currency.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/ArchivioDocumenti.h"
#include "support/ApplicazioneBenchmark.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kDocumenti = 100000;

// The period covers the ten years of the rows, so the search text alone decides; typing a digit and
// taking it back alternates between the two texts.
const QDate kInizio(2010, 1, 1);
const QDate kFine(2019, 12, 31);
const QString kTesti[2] = {QStringLiteral("cliente 12"), QStringLiteral("cliente 123")};

TDM* g_dm = nullptr;
QLineEdit* g_cerca = nullptr;
//! Every row of the shared list, copied before any filter (the copies share the rows' data).
std::vector<QList<QVariant>> g_righe;

//! What the totals strip shows, computed by hand.
struct Totali
{
    QString numero;
    QString imponibile;
    QString imposta;
    QString importo;
};

//! The list's conditions written out for the default search group: the period, the text against the
//! name or the number, all five kinds, any paid state.
Totali filtraAMano(const QString& testo)
{
    const db::Dataset& d = g_dm->TFatture;
    const int iData = d.fieldIndex(QStringLiteral("DATA"));
    const int iNome = d.fieldIndex(QStringLiteral("RAGIONE_SOCIALE"));
    const int iNum = d.fieldIndex(QStringLiteral("CLC_NUM"));
    const int iTipo = d.fieldIndex(QStringLiteral("TIPODOC"));
    const int iImponibile = d.fieldIndex(QStringLiteral("IMPONIBILE"));
    const int iImposta = d.fieldIndex(QStringLiteral("IMPOSTA"));
    const int iImporto = d.fieldIndex(QStringLiteral("IMPORTO"));
    const bool cerca = !testo.trimmed().isEmpty();

    int numero = 0;
    Currency imponibile, imposta, importo;
    for (const QList<QVariant>& riga : g_righe) {
        const QDate data = riga.at(iData).toDate();
        if (data < kInizio || data > kFine)
            continue;
        if (cerca) {
            const QVariant& nome = riga.at(iNome);
            const bool trovato = (!nome.isNull() && nome.toString().contains(testo, Qt::CaseInsensitive)) ||
                                 riga.at(iNum).toString().contains(testo, Qt::CaseInsensitive);
            if (!trovato)
                continue;
        }
        const int tipo = riga.at(iTipo).toInt();
        if (tipo < 0 || tipo > 4)
            continue;
        ++numero;
        imponibile = imponibile + Currency::fromDouble(riga.at(iImponibile).toDouble());
        imposta = imposta + Currency::fromDouble(riga.at(iImposta).toDouble());
        importo = importo + Currency::fromDouble(riga.at(iImporto).toDouble());
    }
    return {QLocale(QLocale::Italian, QLocale::Italy).toString(numero),
            formatCurrency(imponibile, platform::MoneyForm::SignedNumber),
            formatCurrency(imposta, platform::MoneyForm::SignedNumber),
            formatCurrency(importo, platform::MoneyForm::SignedNumber)};
}

void BM_TastoRicerca(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        g_cerca->setText(kTesti[n++ % 2]);
        benchmark::DoNotOptimize(g_dm->TFatture.count());
        // Whatever the grid left for the event loop runs outside the measure.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_TastoRicerca)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_CicloAMano(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        Totali t = filtraAMano(kTesti[n++ % 2]);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations() * kDocumenti);
}
BENCHMARK(BM_CicloAMano)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const auto app = applicazioneBenchmark(argc, argv);
    if (!app)
        return 1;

    const auto archivio = ArchivioDocumenti::prepara(kDocumenti);
    if (!archivio)
        return 1;
    g_dm = &archivio->dm();
    TDM* dm = g_dm;
    g_righe.reserve(kDocumenti);
    for (int i = 0; i < dm->TFatture.count(); ++i)
        g_righe.push_back(dm->TFatture.rowValues(i));

    ScriptedDialogs dialoghi;
    auto finestra = std::make_unique<TFMain>(*dm, dialoghi);
    finestra->attesaTraSalvataggiMs = 0;
    finestra->show();
    finestra->pagine()->setCurrentIndex(1);
    finestra->inizioPeriodo()->setDate(kInizio);
    finestra->finePeriodo()->setDate(kFine);
    QCoreApplication::processEvents();
    g_cerca = finestra->findChild<QLineEdit*>(QStringLiteral("ECercaFatture"));

    // Both sides must agree on what they count before their times mean anything.
    for (const QString& testo : kTesti) {
        g_cerca->setText(testo);
        const Totali atteso = filtraAMano(testo);
        const QString numero = finestra->findChild<QLabel*>(QStringLiteral("LNumeroDocumenti"))->text();
        const QString importo = finestra->findChild<QLabel*>(QStringLiteral("LImporto"))->text();
        if (numero != atteso.numero || importo != atteso.importo || !dialoghi.shown().isEmpty()) {
            std::fprintf(stderr, "\"%s\": la lista mostra %s documenti (%s), il ciclo %s (%s)\n",
                         testo.toLocal8Bit().constData(), numero.toLocal8Bit().constData(),
                         importo.toLocal8Bit().constData(), atteso.numero.toLocal8Bit().constData(),
                         atteso.importo.toLocal8Bit().constData());
            return 1;
        }
    }
    g_cerca->clear();

    RatioReporter reporter;
    reporter.runAll();
    g_cerca = nullptr;
    finestra.reset();
    g_righe.clear();
    g_dm = nullptr;

    reporter.printRatio("document_filter", "BM_TastoRicerca", "BM_CicloAMano", 1.2);
    return 0;
}
