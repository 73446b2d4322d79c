// The document editor on a 1,000-line invoice, each side against the bare database work it cannot avoid:
// opening the stored document (window, document row, lines with their calculated fields, totals) against
// fetching its lines with a bare query; saving a new one (checks, totals, the row and its lines in one
// transaction) against the same inserts prepared once and run by hand. Two ratios: editor_open and
// editor_save.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"
#include "documents/StatoEditore.h"
#include "documents/UFattura.h"

#include "support/ApplicazioneBenchmark.h"
#include "support/RatioReporter.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

// Every invoice built here has this many lines, each benchmark counts this many items per
// iteration, and main refuses to run unless the stored document comes back with exactly this many.
constexpr int kRighe = 1000;
// main inserts a TCLIENTI row under this same name before any editor is built, so the name typed
// into the customer box is already in the table.
const QString kCliente = QStringLiteral("Rossi Srl");

// Set by main once preparation succeeds and read by every benchmark. g_documento holds the RND key
// of the invoice the editor saved during preparation.
TDM* g_dm = nullptr;
ScriptedDialogs* g_dialoghi = nullptr;
StatoEditore* g_stato = nullptr;
QString g_documento;

//! A new invoice in the editor for the one customer, with kRighe lines, ready to be saved.
std::unique_ptr<TFFattura> nuovoDocumento()
{
    auto editor = std::make_unique<TFFattura>(*g_dm, *g_dialoghi, *g_stato);
    // The flag is set before preparaDocumento, which gets an empty key for the new document.
    editor->NuovoDocumento = true;
    editor->preparaDocumento(QString(), TipiDocumento::Fattura);
    auto* cliente = editor->findChild<QComboBox*>(QStringLiteral("CBIntestario"));
    // Selecting first makes the typed name replace whatever text the box already holds.
    cliente->lineEdit()->selectAll();
    QTest::keyClicks(cliente->lineEdit(), kCliente);
    // The last argument for i = 1 is 7919 / 100.0 + 1.0 = 80.19. The modulo keeps it between 1.0
    // and 5000.99, and i * 7919 stays below 8,000,000, well within an int.
    for (int i = 0; i < kRighe; ++i)
        editor->aggiungiArticolo(QVariant(), QStringLiteral("ART%1").arg(i),
                                 QStringLiteral("Articolo di prova numero %1 in confezione").arg(i),
                                 (i * 7919) % 500000 / 100.0 + 1.0);
    return editor;
}

// Deletes the lines and then the row in one committed transaction, which undoes each timed save or
// insert so every iteration starts from the same tables.
void eliminaDocumento(const QString& rnd)
{
    db::Transaction t(g_dm->Database);
    t.start();
    db::Query righe(t, QStringLiteral("DELETE FROM TDETTFATTURE WHERE RND_FATTURA = :RND"));
    righe.setParam(QStringLiteral("RND"), rnd);
    righe.exec();
    db::Query documento(t, QStringLiteral("DELETE FROM TFATTURE WHERE RND = :RND"));
    documento.setParam(QStringLiteral("RND"), rnd);
    documento.exec();
    t.commit();
}

void BM_ApriDocumento(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh editor on each iteration, so the window's construction is timed along with
        // loading the document.
        auto editor = std::make_unique<TFFattura>(*g_dm, *g_dialoghi, *g_stato);
        editor->preparaDocumento(g_documento, TipiDocumento::Fattura);
        benchmark::DoNotOptimize(editor->righe().count());
        // Closing the window is not part of opening it.
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_ApriDocumento)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The editor's own select of the lines, fetched and dropped.
void BM_RigheNude(benchmark::State& state)
{
    // The editor is built once, outside the timing, only to read the select its lines dataset
    // runs; that select takes the document key as RNDFT.
    TFFattura editor(*g_dm, *g_dialoghi, *g_stato);
    const QString select = editor.righe().selectSql();
    for (auto _ : state) {
        // The bare side also starts and commits its own transaction on each iteration, as the
        // editor has to.
        db::Transaction t(g_dm->Database);
        t.start();
        db::Query q(t, select);
        q.setParam(QStringLiteral("RNDFT"), g_documento);
        q.exec();
        int righe = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.row());
            ++righe;
        }
        t.commit();
        benchmark::DoNotOptimize(righe);
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_RigheNude)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SalvaDocumento(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the 1,000-line editor is paused, so only SalvaDocumento is timed.
        state.PauseTiming();
        auto editor = nuovoDocumento();
        state.ResumeTiming();
        if (!editor->SalvaDocumento())
            state.SkipWithError("the editor refused the save");
        state.PauseTiming();
        // The key is read before the editor is destroyed, because it comes from the editor's own
        // document.
        const QString rnd = editor->documento().value(QStringLiteral("RND")).toString();
        editor.reset();
        eliminaDocumento(rnd);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_SalvaDocumento)->Unit(benchmark::kMillisecond)->MinTime(3.0);

//! The stored document's row and lines, read once: what the hand-written save writes again.
struct Copia
{
    // colonneDocumento and documento are parallel: the value at index i belongs to the column at
    // index i. Each entry of righe follows the order of kColonneRiga.
    QStringList colonneDocumento;
    QList<QVariant> documento;
    QList<QList<QVariant>> righe;
};
Copia g_copia;

// leggiCopia selects the columns in this order and BM_InsertAMano binds them in it. Index 1,
// RND_FATTURA, is the one swapped for the new key.
const QStringList kColonneRiga = {QStringLiteral("ID_ARTICOLO"),  QStringLiteral("RND_FATTURA"),
                                  QStringLiteral("CODICE"),       QStringLiteral("DESCRIZIONE"),
                                  QStringLiteral("QTA"),          QStringLiteral("IMPORTO"),
                                  QStringLiteral("IMPORTO_NETTO")};

// For ("T", {"A", "B"}) it returns "INSERT INTO T (A, B) VALUES (:A, :B)", so each parameter is
// named after its column.
QString insertDi(const QString& tabella, const QStringList& colonne)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(tabella, colonne.join(QStringLiteral(", ")), colonne.join(QStringLiteral(", :")));
}

Copia leggiCopia()
{
    Copia copia;
    db::Transaction t(g_dm->Database);
    t.start();
    db::Query documento(t, QStringLiteral("SELECT * FROM TFATTURE WHERE RND = :RND"));
    documento.setParam(QStringLiteral("RND"), g_documento);
    documento.exec();
    documento.next();
    const QStringList colonne = documento.columnNames();
    for (int i = 0; i < colonne.size(); ++i) {
        // ID is skipped, so the hand-written insert never supplies it.
        if (colonne[i] == QLatin1String("ID"))
            continue;
        copia.colonneDocumento << colonne[i];
        copia.documento << documento.value(i);
    }
    db::Query righe(t, QStringLiteral("SELECT %1 FROM TDETTFATTURE WHERE RND_FATTURA = :RND")
                           .arg(kColonneRiga.join(QStringLiteral(", "))));
    righe.setParam(QStringLiteral("RND"), g_documento);
    righe.exec();
    while (righe.next())
        copia.righe << righe.row();
    t.commit();
    return copia;
}

// The same row and lines under a new key, each statement prepared once, in one transaction; the
// database numbers the lines as it does for the editor.
void BM_InsertAMano(benchmark::State& state)
{
    // Both indexes are looked up once. If NUMERO is not among the columns, indexOf gives -1, no
    // column matches, and every value is copied as read.
    const int iRnd = int(g_copia.colonneDocumento.indexOf(QStringLiteral("RND")));
    const int iNumero = int(g_copia.colonneDocumento.indexOf(QStringLiteral("NUMERO")));
    int progressivo = 0;
    for (auto _ : state) {
        // The increment comes first, so the third iteration writes key "BENCH3" and number 100003.
        const QString rnd = QStringLiteral("BENCH%1").arg(++progressivo);
        db::Transaction t(g_dm->Database);
        t.start();
        db::Query documento(t, insertDi(QStringLiteral("TFATTURE"), g_copia.colonneDocumento));
        for (int i = 0; i < g_copia.colonneDocumento.size(); ++i)
            documento.setParam(g_copia.colonneDocumento[i], i == iRnd      ? QVariant(rnd)
                                                            : i == iNumero ? QVariant(100000 + progressivo)
                                                                           : g_copia.documento[i]);
        documento.exec();
        // The line insert is prepared once per iteration and run 1,000 times with fresh
        // parameters.
        db::Query riga(t, insertDi(QStringLiteral("TDETTFATTURE"), kColonneRiga));
        for (const QList<QVariant>& valori : g_copia.righe) {
            for (int i = 0; i < kColonneRiga.size(); ++i)
                riga.setParam(kColonneRiga[i], i == 1 ? QVariant(rnd) : valori[i]);
            riga.exec();
        }
        t.commit();
        state.PauseTiming();
        eliminaDocumento(rnd);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_InsertAMano)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const auto app = applicazioneBenchmark(argc, argv);
    if (!app)
        return 1;

    // dm is declared after the folder, so it is destroyed before it.
    TempProgramFolder cartella;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dialoghi;
    StatoEditore stato;
    try {
        dm = cartella.startDataModule();
        db::Transaction t(dm->Database);
        t.start();
        // Adds the customer the editor will type and fills TIMPOSTAZIONI before the first save.
        // Any DbError thrown here or further on ends in the catch below.
        db::Query::execute(
            t, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES ('%1', 'Roma')")
                   .arg(kCliente));
        db::Query::execute(t, QStringLiteral("UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Prova', "
                                             "IVAPREDEFINITA = '22'"));
        t.commit();
        // The globals are set only after this commit, because nuovoDocumento and leggiCopia read
        // them.
        g_dm = dm.get();
        g_dialoghi = &dialoghi;
        g_stato = &stato;

        // The stored document the opening reads, saved by the editor itself.
        auto editor = nuovoDocumento();
        if (!editor->SalvaDocumento()) {
            // What the scripted dialogs showed is the only record of why the editor refused the
            // save.
            std::fprintf(stderr, "the editor refused the save: %s\n",
                         dialoghi.shown().join(QStringLiteral(" / ")).toLocal8Bit().constData());
            return 1;
        }
        g_documento = editor->documento().value(QStringLiteral("RND")).toString();
        editor.reset();
        // The copy has to be read after g_documento is set, because leggiCopia selects by that
        // key.
        g_copia = leggiCopia();
        if (g_copia.righe.size() != kRighe) {
            std::fprintf(stderr, "stored %d lines, expected %d\n", int(g_copia.righe.size()), kRighe);
            return 1;
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "preparation failed: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }

    RatioReporter reporter;
    reporter.runAll();
    // The data module is released after the runs and before the ratios are printed.
    g_dm = nullptr;
    dm.reset();

    // Each call pairs the editor benchmark with its bare counterpart under a name: editor_open
    // here and editor_save below.
    reporter.printRatio("editor_open", "BM_ApriDocumento", "BM_RigheNude", 2.0);
    reporter.printRatio("editor_save", "BM_SalvaDocumento", "BM_InsertAMano", 1.5);
    return 0;
}
