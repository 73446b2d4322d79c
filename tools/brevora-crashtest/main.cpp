// brevora-crashtest: proves that a document and its lines reach the database together or not at all.
//
//   brevora-crashtest uccidi [N] [SEME]       in a fresh program folder, starts the saver N times, kills it
//                                             with SIGKILL at a random moment each time and checks the
//                                             database after every kill; the folder stays when damaged
//   brevora-crashtest salva CARTELLA SEME     saves documents through the editor until it is killed
//   brevora-crashtest verifica CARTELLA       checks the database of a program folder once
//
// The saver drives the real document editor offscreen, so what is proved is the editor's own save.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/Dialogs.h"

#include "app/Credenziali.h"
#include "app/FormaBase.h"
#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "documents/DatiTotali.h"
#include "documents/StatoEditore.h"
#include "documents/Totali.h"
#include "documents/TotaliDocumento.h"
#include "documents/UFattura.h"

namespace {

// The customer name that preparaCartella inserts and the saver types into each new invoice, so the
// typed text matches a stored customer.
const QString Cliente = QStringLiteral("Rossi Srl");

//! How the check marks each damage it finds on its output.
const char* const PrefissoDanno = "danno: ";

//! The keys of the saves the saver reported done, one a line, which the check expects to find.
QString fileConfermati(const QString& cartella)
{
    // The driver rewrites this file in full after each kill, and the check reads it back.
    return cartella + QStringLiteral("/confermati.txt");
}

// A missing or unreadable file gives an empty set, so the check then expects no particular
// document; empty pieces, such as the one after the final newline, are skipped.
QSet<QString> confermatiSalvati(const QString& cartella)
{
    QFile f(fileConfermati(cartella));
    QSet<QString> chiavi;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& riga : f.readAll().split('\n'))
            if (!riga.isEmpty())
                chiavi << QString::fromLatin1(riga);
    return chiavi;
}

QString percorsoDatabase(const QString& cartella)
{
    return cartella + QStringLiteral("/Database/DATABASE.FDB");
}

// Each line is flushed at once because the driver reads the saver's output while it runs, and
// after a SIGKILL nothing left in the buffer would reach it; a key that never arrives would go
// unchecked.
void stampa(const QString& testo, FILE* dove = stdout)
{
    std::fprintf(dove, "%s\n", testo.toLocal8Bit().constData());
    std::fflush(dove);
}

//! Answers yes to every question; any notice means the editor refused a save it should have made, and
//! that ends the saver with an error the driver reports.
class DialoghiAutomatici final : public ui::Dialogs
{
public:
    // Both notices end the saver: whatever the editor wanted to tell the user during a save, it
    // means the save did not go as intended.
    void info(const QString& text) override { fallisci(text); }
    void error(const QString& text) override { fallisci(text); }
    // Yes to every question, so any confirmation the editor asks for lets the save go on.
    Answer ask(const QString&, bool) override { return Answer::Yes; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString askText(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void openUrl(const QString&) override {}

private:
    // _Exit ends at once with code 3; the driver then finds the saver stopped before its kill and
    // prints this message from standard error.
    [[noreturn]] static void fallisci(const QString& text)
    {
        stampa(QStringLiteral("messaggio inatteso: ") + text, stderr);
        std::_Exit(3);
    }
};

//! A program folder with a fresh database, brought up to date, with one customer and one article.
void preparaCartella(const QString& cartella)
{
    // The Database subfolder must exist before the database file is created in it.
    QDir().mkpath(cartella + QStringLiteral("/Database"));
    FormaBase::creaDatabase(percorsoDatabase(cartella));
    TDM dm(cartella);
    dm.DataModuleCreate();
    db::Transaction t(dm.Database);
    t.start();
    db::Query::execute(
        t,
        QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES ('%1', 'Roma')").arg(Cliente));
    db::Query::execute(t, QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) "
                                         "VALUES ('ART1', 'Consulenza', 22, 100)"));
    db::Query::execute(t, QStringLiteral("UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Prova', "
                                         "IVAPREDEFINITA = '22'"));
    // Committed in full before any saver starts, so every saver finds the customer, the article
    // and the settings.
    t.commit();
}

// ---------------------------------------------------------------------------------------------------------
// The saver

//! One editor session: a new invoice with a few lines, or an existing one with a line removed and others
//! added; then "Salva". Prints the key once the save has returned, so the driver knows it is committed.
void salvaUnDocumento(TDM& dm, ui::Dialogs& dialoghi, StatoEditore& stato, std::mt19937& caso,
                      QStringList& salvati)
{
    // A fresh editor for each session; the unique_ptr destroys it when the call ends.
    auto editor = std::make_unique<TFFattura>(dm, dialoghi, stato);
    // With no saved key the session always makes a new invoice; otherwise residues 1 and 2 of
    // three give a new one, so two sessions in three are new.
    const bool nuovo = salvati.isEmpty() || caso() % 3 != 0;
    // For an edit, any earlier saved key may be picked; a new document gets an empty key.
    const QString rnd = nuovo ? QString() : salvati[static_cast<int>(caso() % salvati.size())];
    editor->NuovoDocumento = nuovo;
    editor->preparaDocumento(rnd, TipiDocumento::Fattura);
    editor->show();
    // The editor is made the active window so the simulated keystrokes go to it.
    QApplication::setActiveWindow(editor.get());

    if (nuovo) {
        auto* cliente = editor->findChild<QComboBox*>(QStringLiteral("CBIntestario"));
        cliente->lineEdit()->setFocus();
        cliente->lineEdit()->selectAll();
        QTest::keyClicks(cliente->lineEdit(), Cliente);
    } else {
        // An existing document loses one line before new ones are added.
        editor->findChild<QPushButton*>(QStringLiteral("BEliminaRiga"))->click();
    }
    // caso() % 6 runs from 0 to 5, so each session adds 1 to 6 lines, and every saved document
    // keeps at least one.
    const int righe = 1 + static_cast<int>(caso() % 6);
    for (int i = 0; i < righe; ++i) {
        // Prices in cents, so the stored totals can be compared exactly.
        const double prezzo = static_cast<double>(caso() % 100000) / 100.0;
        editor->aggiungiArticolo(QVariant(), QStringLiteral("ART1"), QStringLiteral("Riga %1").arg(i),
                                 prezzo);
    }
    // The key is read before saving but printed only after SalvaDocumento returns true, so every
    // reported key belongs to a save that returned.
    const QString chiave = editor->documento().value(QStringLiteral("RND")).toString();
    if (!editor->SalvaDocumento())
        throw std::runtime_error("the editor refused the save");
    stampa(QStringLiteral("salvato ") + chiave);
    // Only new keys are added; an edited document's key is already in the list.
    if (nuovo)
        salvati << chiave;
    editor->hide();
}

// Runs until killed or until a failure ends it; only "salvato" lines and the ready line are
// printed on standard output.
int salva(const QString& cartella, unsigned seme)
{
    TDM dm(cartella);
    dm.DataModuleCreate();
    DialoghiAutomatici dialoghi;
    StatoEditore stato;
    std::mt19937 caso(seme);
    QStringList salvati;
    {
        // Documents of earlier runs are edited too.
        db::Transaction t(dm.Database);
        t.start();
        // Keys of documents saved by earlier, killed savers on this folder become candidates for
        // editing.
        db::Query q(t, QStringLiteral("SELECT RND FROM TFATTURE"));
        q.exec();
        while (q.next())
            salvati << q.value(0).toString();
    }
    // The driver waits for this line before timing most kills, so those land while documents are
    // being saved.
    stampa(QStringLiteral("pronto"));
    for (;;)
        salvaUnDocumento(dm, dialoghi, stato, caso, salvati);
}

// ---------------------------------------------------------------------------------------------------------
// The check

struct Esito
{
    // Counts of documents and lines read, and one message per damage found.
    int documenti = 0;
    int righe = 0;
    QStringList danni;
};

//! Reads the database as it is on disk: documents without lines, lines without a document, stored totals
//! that differ from those the lines give, and saves the saver reported that are missing.
Esito verifica(const QString& cartella, const QSet<QString>& confermati = {})
{
    Esito esito;
    db::Connection connessione;
    connessione.attach(Credenziali::parametri(percorsoDatabase(cartella)));
    {
        // A snapshot transaction makes every query below see the same committed state of the
        // database.
        db::Transaction t(connessione, db::Transaction::Isolation::Snapshot);
        t.start();
        // The two settings flags are read once and applied to every document's recalculation.
        const bool esente =
            db::Query::scalar(t, QStringLiteral("SELECT RIVALSAESENTEIVA FROM TIMPOSTAZIONI")).toInt() == 1;
        const bool rivalsaRitenuta =
            db::Query::scalar(t, QStringLiteral("SELECT RIVALSARITENUTAACCONTO FROM TIMPOSTAZIONI"))
                .toInt() == 1;

        QHash<QString, QList<double>> righe;
        // The LEFT JOIN keeps lines whose document is missing; they come back with a null TIPODOC.
        // ORDER BY D.ID keeps each document's lines in the order they were stored.
        db::Query qr(t,
                     QStringLiteral("SELECT D.RND_FATTURA, D.QTA, D.IMPORTO, F.TIPODOC FROM TDETTFATTURE D "
                                    "LEFT JOIN TFATTURE F ON F.RND = D.RND_FATTURA ORDER BY D.ID"));
        qr.exec();
        while (qr.next()) {
            ++esito.righe;
            const QString rnd = qr.value(0).toString();
            if (qr.value(3).isNull()) {
                esito.danni << QStringLiteral("riga senza documento: %1").arg(rnd);
                continue;
            }
            // Each line is reduced to its amount, from its quantity, price and the document's
            // type, and grouped under its document key.
            righe[rnd] << ImportoRiga(qr.value(1).toDouble(), qr.value(2).toDouble(), qr.value(3).toInt());
        }

        db::Query qd(t, QStringLiteral("SELECT RND, RIVALSACK, RIVALSAPERC, IMPOSTAPERC, SPESEANTICIPATECK, "
                                       "SPESEANTICIPATE, RITENUTAACCCK, RITENUTAACCPERC, RITENUTAACCSUL, "
                                       "TRATTENUTACK, TRATTENUTPERC, TRATTENUTASUL, IMPONIBILE, IMPOSTA, "
                                       "IMPORTOTOTALE, IMPORTO FROM TFATTURE"));
        qd.exec();
        QSet<QString> presenti;
        while (qd.next()) {
            ++esito.documenti;
            const QString rnd = qd.value(QStringLiteral("RND")).toString();
            presenti << rnd;
            // A saved document always has at least one line, so a document with none has lost its
            // lines.
            if (!righe.contains(rnd)) {
                esito.danni << QStringLiteral("documento senza righe: %1").arg(rnd);
                continue;
            }
            // Reads a column of the current document row by name.
            auto v = [&](const char* campo) { return qd.value(QString::fromLatin1(campo)); };
            DatiTotali dati;
            dati.righe = righe.value(rnd);
            dati.RIVALSACK = v("RIVALSACK").toInt() == 1;
            dati.RIVALSAPERC = v("RIVALSAPERC").toInt();
            dati.IMPOSTAPERC = v("IMPOSTAPERC").toString();
            dati.SPESEANTICIPATECK = v("SPESEANTICIPATECK").toInt() == 1;
            dati.SPESEANTICIPATE = v("SPESEANTICIPATE").toDouble();
            dati.RITENUTAACCCK = v("RITENUTAACCCK").toInt() == 1;
            dati.RITENUTAACCPERC = v("RITENUTAACCPERC").toInt();
            dati.RITENUTAACCSUL = v("RITENUTAACCSUL").toInt();
            dati.TRATTENUTACK = v("TRATTENUTACK").toInt() == 1;
            dati.TRATTENUTPERC = v("TRATTENUTPERC").toDouble();
            dati.TRATTENUTASUL = v("TRATTENUTASUL").toDouble();
            dati.RIVALSAESENTEIVA = esente;
            dati.RIVALSARITENUTAACCONTO = rivalsaRitenuta;
            TotaliDocumento attesi;
            // The totals are recalculated from the stored lines and options, and compared with the
            // totals stored with the document.
            Ricalcola(dati, attesi);
            const QList<QPair<const char*, double>> confronti = {{"IMPONIBILE", attesi.IMPONIBILE},
                                                                 {"IMPOSTA", attesi.IMPOSTA},
                                                                 {"IMPORTOTOTALE", attesi.IMPORTOTOTALE},
                                                                 {"IMPORTO", attesi.IMPORTO}};
            for (const auto& [campo, atteso] : confronti) {
                // With prices in cents, totals that agree differ only by rounding noise; the
                // tolerance lies below the fourth decimal that the message prints.
                if (std::abs(v(campo).toDouble() - atteso) > 0.00005)
                    esito.danni << QStringLiteral("%1 di %2 vale %3 ma le righe danno %4")
                                       .arg(QString::fromLatin1(campo), rnd, v(campo).toString(),
                                            QString::number(atteso, 'f', 4));
            }
        }
        // Every key the saver reported done must still be present; a missing one is a save that
        // was confirmed and then lost.
        for (const QString& rnd : confermati)
            if (!presenti.contains(rnd))
                esito.danni << QStringLiteral("documento salvato e poi perso: %1").arg(rnd);
        t.commit();
    }
    connessione.detach();
    return esito;
}

// ---------------------------------------------------------------------------------------------------------
// The driver

int uccidi(int volte, unsigned seme)
{
    // The folder is removed when this object goes away, unless a damaged run sets it to stay.
    QTemporaryDir temporanea(QDir::tempPath() + QStringLiteral("/brevora-crashtest-XXXXXX"));
    const QString cartella = temporanea.path();
    preparaCartella(cartella);
    // The seed repeats a run that found damage.
    stampa(QStringLiteral("seme %1").arg(seme));
    // One generator gives both each saver's seed and the timing of each kill, so the same seed
    // repeats the same choices.
    std::mt19937 caso(seme);
    QSet<QString> confermati;
    int danneggiati = 0;
    int durantePartenza = 0;
    for (int i = 0; i < volte; ++i) {
        QProcess salvatore;
        // The saver is this same program, started with "salva".
        salvatore.setProgram(QCoreApplication::applicationFilePath());
        salvatore.setArguments({QStringLiteral("salva"), cartella, QString::number(caso())});
        // Separate channels keep standard output to the ready and "salvato" lines, with messages
        // on standard error.
        salvatore.setProcessChannelMode(QProcess::SeparateChannels);
        salvatore.start();
        if (!salvatore.waitForStarted(10000)) {
            stampa(QStringLiteral("il salvatore non parte"), stderr);
            return 2;
        }
        // One kill in ten lands during the start-up, the rest while documents are being saved.
        const bool inPartenza = caso() % 10 == 0;
        QElapsedTimer orologio;
        orologio.start();
        QByteArray uscita;
        if (!inPartenza) {
            // Collects output until the ready line arrives, for at most 60 seconds, stopping early
            // if the saver has died.
            while (!uscita.contains("pronto\n") && orologio.elapsed() < 60000) {
                if (salvatore.state() == QProcess::NotRunning)
                    break;
                salvatore.waitForReadyRead(50);
                uscita += salvatore.readAllStandardOutput();
            }
        }
        // The kill lands 0 to 299 ms after start-up, or 0 to 399 ms after the ready line.
        QThread::msleep(caso() % (inPartenza ? 300 : 400));
        // A saver that ended before its kill has failed on its own, through an unexpected dialog
        // or a refused save, and the run stops with code 2.
        if (salvatore.state() == QProcess::NotRunning) {
            stampa(QStringLiteral("il salvatore si è fermato da solo: ") +
                       QString::fromLocal8Bit(salvatore.readAllStandardError()),
                   stderr);
            return 2;
        }
        // On Unix QProcess::kill sends SIGKILL, so the saver gets no chance to finish or clean up.
        salvatore.kill();
        salvatore.waitForFinished(30000);
        // Output written before the kill is still in the pipe and is read here.
        uscita += salvatore.readAllStandardOutput();
        const bool pronto = uscita.contains("pronto\n");
        if (!pronto)
            ++durantePartenza;
        // "salvato " is 8 characters long, so mid(8) leaves the key.
        for (const QByteArray& riga : uscita.split('\n'))
            if (riga.startsWith("salvato "))
                confermati << QString::fromLatin1(riga.mid(8));

        // The check runs as a start of its own, as the program's next start after a power cut would.
        QFile elenco(fileConfermati(cartella));
        if (!elenco.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the list of confirmed saves");
        for (const QString& rnd : confermati)
            elenco.write(rnd.toLatin1() + '\n');
        elenco.close();
        QProcess verificatore;
        verificatore.start(QCoreApplication::applicationFilePath(), {QStringLiteral("verifica"), cartella});
        const bool finito = verificatore.waitForFinished(120000);
        const QStringList righe = QString::fromLocal8Bit(verificatore.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool dannoSegnalato = std::any_of(righe.begin(), righe.end(), [](const QString& riga) {
            return riga.startsWith(QLatin1String(PrefissoDanno));
        });
        // Exit code 1 means damage only when the check names some; otherwise the check itself failed.
        if (!finito || verificatore.exitStatus() != QProcess::NormalExit ||
            verificatore.exitCode() != (dannoSegnalato ? 1 : 0)) {
            stampa(QStringLiteral("uccisione %1: il database non si apre: %2")
                       .arg(i + 1)
                       .arg(QString::fromLocal8Bit(verificatore.readAllStandardError()).trimmed()),
                   stderr);
            temporanea.setAutoRemove(false);
            stampa(QStringLiteral("database conservato in ") + cartella, stderr);
            return 1;
        }
        for (const QString& riga : righe) {
            if (!riga.startsWith(QLatin1String(PrefissoDanno)))
                continue;
            // The prefix is cut off and each damage line counts once.
            stampa(QStringLiteral("uccisione %1: %2").arg(i + 1).arg(riga.mid(int(qstrlen(PrefissoDanno)))),
                   stderr);
            ++danneggiati;
        }
        // Progress every 50 kills and after the last one; the check's last output line is its
        // summary of documents, lines and damage.
        if ((i + 1) % 50 == 0 || i + 1 == volte)
            stampa(QStringLiteral("uccisioni %1/%2, %3; danni in tutto %4")
                       .arg(i + 1)
                       .arg(volte)
                       .arg(righe.value(righe.size() - 1))
                       .arg(danneggiati));
    }
    stampa(QStringLiteral("%1 uccisioni (%2 durante la partenza), %3 salvataggi confermati, %4 danni")
               .arg(volte)
               .arg(durantePartenza)
               .arg(confermati.size())
               .arg(danneggiati));
    // Exit code 0 only with no damage; otherwise the folder stays for inspection and the code is
    // 1.
    if (danneggiati == 0)
        return 0;
    temporanea.setAutoRemove(false);
    stampa(QStringLiteral("database conservato in ") + cartella, stderr);
    return 1;
}

int uso()
{
    std::fprintf(stderr, "uso: brevora-crashtest uccidi [N] [SEME] | salva CARTELLA SEME | "
                         "verifica CARTELLA\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen unless a platform is already chosen, so the editor runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevora"));
    // The Italian locale sets how the editor shows and reads numbers and dates.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return uso();
    try {
        if (args[1] == QLatin1String("uccidi"))
            return uccidi(args.size() > 2 ? args[2].toInt() : 1000,
                          args.size() > 3 ? args[3].toUInt() : std::random_device()());
        if (args.size() < 3)
            return uso();
        // The folder is made absolute before it is used.
        const QString cartella = QFileInfo(args[2]).absoluteFilePath();
        if (args[1] == QLatin1String("salva") && args.size() == 4)
            return salva(cartella, args[3].toUInt());
        if (args[1] == QLatin1String("verifica")) {
            // The check also reads the list of keys the driver wrote into the folder.
            const Esito esito = verifica(cartella, confermatiSalvati(cartella));
            for (const QString& danno : esito.danni)
                stampa(QLatin1String(PrefissoDanno) + danno);
            stampa(QStringLiteral("documenti %1, righe %2, danni %3")
                       .arg(esito.documenti)
                       .arg(esito.righe)
                       .arg(esito.danni.size()));
            // Exit codes 0 and 1 are what the driver expects; exceptions below give 2.
            return esito.danni.isEmpty() ? 0 : 1;
        }
        return uso();
    } catch (const db::DbError& e) {
        stampa(e.message(), stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
