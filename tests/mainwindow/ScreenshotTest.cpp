// Builds the main windows on a database with a few documents and checks that every control the user
// relies on is there. With BREVORA_SHOTS set to a folder, it also writes a picture of each window, so
// a person can look at them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "db/Query.h"
#include "db/Transaction.h"

#include "app/UDM.h"
#include "documents/StatoEditore.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

void save(QWidget& w, const QString& name)
{
    // Without the variable, or with it empty, nothing is written.
    const QString folder = qEnvironmentVariable("BREVORA_SHOTS");
    if (folder.isEmpty())
        return;
    // The folder and any missing parents are created; grab renders the widget as it stands now.
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void seed(TDM& dm)
{
    // All rows go in one transaction, committed before the datasets are refreshed to see them.
    db::Transaction t(dm.Database);
    t.start();
    // The line works out to 12.5 × 80 = 1000 taxable, 22% of that is 220 VAT and 1220 in total,
    // matching the invoice row; its net price is 80 × 1.22 = 97.6.
    for (const char* sql : {
             "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES ('Studio Rossi & Associati', 'Milano', '01234567890')",
             "INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) VALUES ('CONS', 'Consulenza oraria', 22, 80)",
             "INSERT INTO TFATTURE (RND, ID_CLIENTE, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, IMPONIBILE, IMPOSTAPERC, "
             "IMPOSTA, IMPORTO, IMPORTOTOTALE, SALDATO, TIPODOC) VALUES ('11', 1, 1, '', CURRENT_DATE, "
             "'Studio Rossi & Associati', 1000, '22', 220, 1220, 1220, 0, 0)",
             "INSERT INTO TDETTFATTURE (RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO, ID_ARTICOLO) "
             "VALUES ('11', 'CONS', 'Consulenza oraria', 12.5, 80, 97.6, 1)",
             "UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Demo S.r.l.'"})
        db::Query::execute(t, QString::fromLatin1(sql));
    t.commit();
    dm.TClienti.refresh();
    dm.TArticoli.refresh();
    dm.TFatture.refresh();
    // The settings dataset is refreshed as well, so the company name is read from the updated row.
    dm.TOpzioni.refresh();
}

TEST(Screens, MainWindowAndEditorShowTheirControls)
{
    TempProgramFolder folder;
    auto dm = folder.startDataModule();
    seed(*dm);
    ScriptedDialogs dialogs;

    TFMain main(*dm, dialogs);
    main.attesaTraSalvataggiMs = 0;
    main.resize(1200, 760);
    main.show();
    // Each missing control fails on its own and is reported by name.
    for (const char* name : {"ECercaFatture", "DBGridFatture", "DBGDocumentiRecenti", "LVersione", "PageControl1",
                             "suiButton4", "BVerificaAggiornamenti", "suiButton3", "LSito"})
        EXPECT_NE(main.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    save(main, QStringLiteral("main_home"));
    // One picture per page, 0 to 3, then back to Home.
    main.pagine()->setCurrentIndex(1);
    save(main, QStringLiteral("main_documenti"));
    main.pagine()->setCurrentIndex(2);
    save(main, QStringLiteral("main_clienti"));
    main.pagine()->setCurrentIndex(3);
    save(main, QStringLiteral("main_articoli"));
    main.pagine()->setCurrentIndex(0);

    StatoEditore stato;
    TFFattura editor(*dm, dialogs, stato);
    // Set before preparaDocumento, so the editor opens the stored invoice '11' as an existing one,
    // which gives the title checked below.
    editor.NuovoDocumento = false;
    editor.preparaDocumento(QStringLiteral("11"), 0);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modifica Fattura"));
    // The editor's size must stay exactly 777 × 561 once shown.
    EXPECT_EQ(editor.size(), QSize(777, 561));
    for (const char* name : {"ENumero", "CBSuffisso", "EData", "CBIntestario", "BElenco", "CBSaldato",
                             "CBModPagamento", "DBGArticoli", "BAggiungiRiga", "BEliminaRiga", "BServizi", "MNote",
                             "CBRivalsa", "CBImpostaPerc", "CBSpeseAnticipate", "CBLeggeEsenzione", "CBRitenuta",
                             "CBTrattenuta", "CBPrezziNetti", "EImponibile", "BGenera", "BInviaEmail", "BStampa",
                             "BAnnulla", "BSalva", "BRicalcola"})
        EXPECT_NE(editor.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    save(editor, QStringLiteral("editor_esistente"));
    // The editor is closed before the main window.
    editor.close();
    main.close();
}

} // namespace
