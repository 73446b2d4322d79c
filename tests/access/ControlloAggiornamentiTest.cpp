// The update check against a real HTTP server on 127.0.0.1: the version and download page asked at
// every start and on demand, the news archive installed once per address into web/ with temp/ emptied,
// the version order by digits, and the failures that must leave the start going: no server, a server
// that never answers, addresses that are not web pages, archives that would write outside web/.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUuid>

#include "access/ControlloAggiornamenti.h"
#include "app/UDM.h"

#include "support/LocalHttpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/StampaQt.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

// The only message an on-demand check is expected to show, when the server's version is not newer
// than the program's.
const QString kNessuno = QStringLiteral("Nessuna aggiornamento disponibile, si utilizza l'ultima versione.");
// The version request as the test expects it on the server; it matches only while nuovoControllo
// sets versioneAttuale to the same version.
const QString kVersione = QStringLiteral("/swupdate/lastvers.php?actual=2.1.0.15&idsw=5");
// The download page request, answered by rispondi with one line holding the address the update
// window should get.
const QString kPagina = QStringLiteral("/swupdate/urlupdate.php?idsw=5");
// The news request, answered either with "0" or with the address of a ZIP archive to install.
const QString kNotizie = QStringLiteral("/swupdate/checkspot.php?idsw=5");
// The address the replaced update window is expected to receive once the trailing newline from the
// server is dropped.
const QString kScaricamento = QStringLiteral("https://www.brevora.it/scarica");

// Converts to std::string so that EXPECT_EQ prints both sides as readable text on failure.
std::string s(const QString& testo)
{
    return testo.toStdString();
}

//! A ZIP archive made of (name, content) entries; a content of nullptr makes a folder entry.
QByteArray archivio(const QList<QPair<const char*, const char*>>& voci)
{
    // A fresh random file name for each call, so two archives being built never share a file.
    const QString percorso = QDir::temp().filePath(
        QStringLiteral("brevora-test-%1.zip").arg(QUuid::createUuid().toString(QUuid::Id128)));
    int errore = 0;
    zip_t* z = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errore);
    // An empty array comes back when the file cannot be created, and the server then serves that
    // as the archive.
    if (!z)
        return {};
    // Entries go in the given order, so a folder entry can come before the files inside it.
    for (const auto& [nome, contenuto] : voci) {
        if (!contenuto) {
            zip_dir_add(z, nome, ZIP_FL_ENC_UTF_8);
            continue;
        }
        // With freep 0 libzip does not own the text, which it reads only at zip_close; string
        // literals outlive that. qstrlen leaves the terminating zero out of the entry.
        zip_source_t* sorgente = zip_source_buffer(z, contenuto, qstrlen(contenuto), 0);
        zip_file_add(z, nome, sorgente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // The archive exists on disk only after zip_close, so it must come before the file is read
    // back.
    zip_close(z);
    QFile file(percorso);
    file.open(QIODevice::ReadOnly);
    const QByteArray dati = file.readAll();
    // The temporary file is deleted once read, leaving only the bytes in memory.
    file.remove();
    return dati;
}

//! The server's answer carrying \a dati as a ZIP archive.
LocalHttpServer::Answer archivioZip(const QByteArray& dati)
{
    LocalHttpServer::Answer risposta;
    risposta.body = dati;
    // The answer is labelled as a ZIP archive rather than whatever type the server would otherwise
    // give the body.
    risposta.contentType = QByteArrayLiteral("application/zip");
    return risposta;
}

QString leggiFile(const QString& percorso)
{
    QFile file(percorso);
    // A missing file reads as "<assente>", so it fails a comparison with an expected empty text
    // instead of matching it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<assente>");
}

} // namespace

class ControlloTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test at once when the local server could not listen, since every check below
        // talks to it.
        ASSERT_TRUE(server.isListening());
        // The controller points at the root of the local server, so each request path is resolved
        // against 127.0.0.1.
        controllo = nuovoControllo(server.url(QString()).toString());
    }

    std::unique_ptr<ControlloAggiornamenti> nuovoControllo(const QString& indirizzo)
    {
        auto c = std::make_unique<ControlloAggiornamenti>(*dm, dialogs, indirizzo);
        // pausaMs is set to zero and the version is fixed to the one in kVersione's query.
        c->pausaMs = 0;
        c->versioneAttuale = QStringLiteral("2.1.0.15");
        // Bounds each request so a silent server cannot hold a test long; ServerThatNeverAnswers
        // lowers it further.
        c->limiti.timeoutMs = 1500;
        // Replaces the real update window: it records the address it was given and returns
        // sceltaAggiorna, and that choice is what offriAggiornamento later reports.
        c->apriFinestraAggiornamento = [this](const QString& indirizzo, QWidget*) {
            finestreAperte << indirizzo;
            return sceltaAggiorna;
        };
        return c;
    }

    //! A server that knows the latest version, the download page and the news archive's address.
    void rispondi(const QByteArray& versione, const QByteArray& notizie)
    {
        // Each call replaces the answers for the same paths, so loops can call rispondi again with
        // new values.
        server.answer(kVersione, 200, versione);
        // The trailing newline checks that the controller trims the page address before handing it
        // to the window.
        server.answer(kPagina, 200, kScaricamento.toUtf8() + "\n");
        server.answer(kNotizie, 200, notizie);
    }

    QString percorsoWeb() const
    {
        // The news archive address the controller stores once it has dealt with it, read straight
        // from the configuration table.
        return SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT PERCORSOWEB FROM TCONFIGURAZIONE"))
            .toString();
    }
    QStringList richieste() const
    {
        QStringList r;
        // Only the request targets, in the order the server received them.
        for (const auto& q : server.requests())
            r << q.target;
        return r;
    }
    QStringList contenuto(const char* cartella) const
    {
        // Sorted by name so that comparisons with expected lists do not depend on the order the
        // file system returns.
        return QDir(folder.file(QString::fromLatin1(cartella)))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    void scriviFile(const QString& relativo, const QByteArray& dati)
    {
        QFile file(folder.file(relativo));
        // An ASSERT inside this helper ends only the helper; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dati);
    }

    // The folder is declared before the data module because the module is started from it; members
    // are destroyed in reverse order, so the module goes first.
    TempProgramFolder folder;
    std::unique_ptr<TDM> dm = folder.startDataModule();
    LocalHttpServer server;
    ScriptedDialogs dialogs;
    std::unique_ptr<ControlloAggiornamenti> controllo;
    QStringList finestreAperte;
    // The replaced window declines the update unless a test sets this to true.
    bool sceltaAggiorna = false;
};

TEST(VersioneTest, ComparedAsTheNumberOfItsDigits)
{
    const struct
    {
        const char* server;
        const char* attuale;
        std::optional<bool> atteso;
    } casi[] = {
        {"2.1.0.16", "2.1.0.15", true},
        {"2.1.1.0", "2.1.0.15", false}, // 2110 < 21015
        {"2.2.0.0", "2.1.0.15", false}, // 2200 < 21015
        {"2.1.0.15", "2.1.0.15", false},
        {" 2.1.0.16\r\n", "2.1.0.15", true},
        {"", "2.1.0.15", std::nullopt},
        {"...", "2.1.0.15", std::nullopt},
        {"2.1.0.16-beta", "2.1.0.15", std::nullopt},
        {"<html>404</html>", "2.1.0.15", std::nullopt},
        {"-3", "2.1.0.15", std::nullopt},
        {"99999999999999999999999", "2.1.0.15", std::nullopt},
    };
    for (const auto& c : casi) {
        // Names the server text of the failing case in the gtest report.
        SCOPED_TRACE(c.server);
        EXPECT_EQ(ControlloAggiornamenti::versionePiuRecente(QString::fromLatin1(c.server),
                                                             QString::fromLatin1(c.attuale)),
                  c.atteso);
    }
}

TEST_F(ControlloTest, NewerVersionIsOfferedWithTheDownloadPageAndOnlyThen)
{
    const struct
    {
        const char* versione;
        bool offerta;
    } casi[] = {{"2.1.0.16", true}, {"2.1.1.0", false}, {"2.2.0.0", false}, {"2.1.0.15", false}, {"", false}};
    // The same controller runs every case; finestreAperte is cleared so each case sees only its
    // own window. An empty version offers nothing.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.versione);
        finestreAperte.clear();
        rispondi(c.versione, "0");
        controllo->allAvvio();
        // False because the replaced window returns sceltaAggiorna, which is false here, even when
        // the update was offered.
        EXPECT_FALSE(controllo->offriAggiornamento());
        EXPECT_EQ(finestreAperte, c.offerta ? QStringList{kScaricamento} : QStringList{});
    }
    // The start asks the three questions in order, sending the program's version.
    EXPECT_EQ(richieste().mid(0, 3), (QStringList{kVersione, kPagina, kNotizie}));
    // A start-up check shows no message, not even kNessuno; only suRichiesta does.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ControlloTest, AggiornaEndsTheProgram)
{
    rispondi("2.1.0.16", "0");
    sceltaAggiorna = true;
    controllo->allAvvio();
    // With the window choosing to update, offriAggiornamento passes that choice on as true.
    EXPECT_TRUE(controllo->offriAggiornamento());
}

TEST_F(ControlloTest, OnDemandTellsWhenNothingIsNewAndSaysNothingWithoutAServer)
{
    rispondi("2.1.0.15", "0");
    // On demand with an equal version: one message, no window.
    EXPECT_FALSE(controllo->suRichiesta());
    EXPECT_EQ(dialogs.shown(), QStringList{kNessuno});
    EXPECT_TRUE(finestreAperte.isEmpty());
    // On demand the news archive is not asked for.
    EXPECT_FALSE(richieste().contains(kNotizie));

    rispondi("2.1.0.16", "0");
    // A newer version opens the window and adds no message, so the count stays at the single
    // kNessuno from before.
    EXPECT_FALSE(controllo->suRichiesta());
    EXPECT_EQ(finestreAperte, QStringList{kScaricamento});
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A server that refuses, a closed port and no configured server at all: silence.
    server.answer(kVersione, 500, "2.1.0.15");
    EXPECT_FALSE(controllo->suRichiesta());
    // The port of a server destroyed at the end of the lambda, so nothing is listening on it any
    // more.
    const quint16 porta = [] {
        LocalHttpServer chiuso;
        return chiuso.port();
    }();
    // A closed port and an empty server address each get a fresh controller, and both must stay
    // silent.
    for (const QString& indirizzo : {QStringLiteral("http://127.0.0.1:%1/").arg(porta), QString()}) {
        SCOPED_TRACE(s(indirizzo));
        auto altro = nuovoControllo(indirizzo);
        EXPECT_FALSE(altro->suRichiesta());
    }
    // Both counts are still those left by the newer-version check, so none of the three failures
    // showed or opened anything.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(finestreAperte.size(), 1);
}

TEST_F(ControlloTest, NewsArchiveIsInstalledOncePerAddressAndTempIsEmptied)
{
    // Relative to the server root; its request target carries a leading slash.
    const QString zip = QStringLiteral("notizie/2026-12.zip");
    // A folder entry and a file inside it check that nested paths are created under web/.
    server.answer(zip, archivioZip(archivio(
                           {{"index.html", "<h1>Novità</h1>"}, {"img/", nullptr}, {"img/a.txt", "A"}})));
    rispondi("2.1.0.15", server.url(zip).toString().toUtf8());
    // index.html must be overwritten, resta.css must survive since installing does not clear web/,
    // and the PDF must go since temp/ is emptied.
    scriviFile(QStringLiteral("web/index.html"), "vecchia");
    scriviFile(QStringLiteral("web/resta.css"), "css");
    scriviFile(QStringLiteral("temp/documento.pdf"), "%PDF-1.4");

    controllo->allAvvio();

    EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/index.html")))), "<h1>Novità</h1>");
    EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/img/a.txt")))), "A");
    EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/resta.css")))), "css");
    // The archive address is stored after the install, and later starts compare against it.
    EXPECT_EQ(s(percorsoWeb()), s(server.url(zip).toString()));
    EXPECT_TRUE(contenuto("temp").isEmpty()) << s(contenuto("temp").join(' '));
    const auto download = server.requests().last();
    EXPECT_EQ(download.target, QStringLiteral("/") + zip);
    EXPECT_EQ(download.header("User-Agent"), QByteArray("WebCopy"));
    // The three start-up questions plus the archive download.
    EXPECT_EQ(server.requests().size(), 4);

    // The same address again: nothing is fetched; "0": nothing either, and the address stays.
    for (const QByteArray& risposta : {server.url(zip).toString().toUtf8(), QByteArray("0")}) {
        SCOPED_TRACE(risposta.constData());
        server.answer(kNotizie, 200, risposta);
        const int prima = server.requests().size();
        scriviFile(QStringLiteral("web/index.html"), "modificata");
        controllo->allAvvio();
        EXPECT_EQ(server.requests().size(), prima + 3);
        EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/index.html")))), "modificata");
        EXPECT_EQ(s(percorsoWeb()), s(server.url(zip).toString()));
    }
}

TEST_F(ControlloTest, RefusedDownloadStoresTheAddressAndLeavesWebAsItWas)
{
    // The server refuses the archive: it is not asked for again until the address changes.
    rispondi("2.1.0.15", server.url(QStringLiteral("manca.zip")).toString().toUtf8());
    scriviFile(QStringLiteral("web/index.html"), "vecchia");
    controllo->allAvvio();
    // The address is stored even though the download failed, so it is not asked for again.
    EXPECT_EQ(s(percorsoWeb()), s(server.url(QStringLiteral("manca.zip")).toString()));
    EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/index.html")))), "vecchia");
    EXPECT_TRUE(contenuto("temp").isEmpty());
}

// Each archive holds a harmless index.html next to one escaping entry; since the archive is
// refused whole, not even index.html may change.
TEST_F(ControlloTest, ArchiveThatWouldWriteOutsideWebIsRefusedWhole)
{
    const struct
    {
        const char* caso;
        const char* voce;
    } casi[] = {
        {"parent folder", "../fuori.html"},
        {"parent folder inside a path", "img/../../fuori.html"},
        {"absolute path", "/tmp/brevora-fuori.html"},
    };
    scriviFile(QStringLiteral("web/index.html"), "vecchia");
    // A listing of the program folder taken before any case, so that stray files or half-made
    // folders show up as differences.
    const QStringList cartellaPrima = contenuto(".");
    int n = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // A different name for each case makes each one a new address; otherwise the stored
        // address would skip the download and the case would pass without testing anything.
        const QString zip = QStringLiteral("cattivo%1.zip").arg(++n);
        server.answer(zip, archivioZip(archivio({{"index.html", "nuova"}, {c.voce, "fuori"}})));
        rispondi("2.1.0.15", server.url(zip).toString().toUtf8());
        controllo->allAvvio();
        EXPECT_EQ(s(leggiFile(folder.file(QStringLiteral("web/index.html")))), "vecchia");
        EXPECT_EQ(contenuto("web"), QStringList{QStringLiteral("index.html")});
        EXPECT_EQ(contenuto("."), cartellaPrima) << "nothing beside web/, no half-made folder";
        // The absolute path case is checked at its real place outside the program folder.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/brevora-fuori.html")));
        EXPECT_TRUE(contenuto("temp").isEmpty());
    }
}

TEST_F(ControlloTest, AddressesThatAreNotWebPagesAreNeitherFetchedNorOpened)
{
    // A real archive on disk, so following a file address or a plain path would actually install
    // it.
    const QString segreto = folder.file(QStringLiteral("segreto.zip"));
    {
        QFile file(segreto);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archivio({{"index.html", "dal disco"}}));
    }
    const struct
    {
        const char* caso;
        QString indirizzo;
    } casi[] = {
        {"file address", QUrl::fromLocalFile(segreto).toString()},
        {"plain path", segreto},
        {"program", QStringLiteral("/usr/bin/xdg-open")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        finestreAperte.clear();
        // A newer version, so the update window would open if the page address were accepted.
        server.answer(kVersione, 200, "2.1.0.16");
        server.answer(kPagina, 200, c.indirizzo.toUtf8());
        server.answer(kNotizie, 200, c.indirizzo.toUtf8());
        const int prima = server.requests().size();
        controllo->allAvvio();
        // Exactly the three questions: nothing else goes to the server.
        EXPECT_EQ(server.requests().size(), prima + 3);
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("web/index.html"))));
        // Unlike a refused download, an address that is not a web page is not stored.
        EXPECT_TRUE(percorsoWeb().isEmpty());
        EXPECT_FALSE(controllo->offriAggiornamento());
        EXPECT_TRUE(finestreAperte.isEmpty()) << "no update window whose button would open it";
    }
}

TEST_F(ControlloTest, ServerThatNeverAnswersLetsTheStartGoOnWithinTheBound)
{
    // The server accepts the version request and never answers it.
    server.silence(kVersione);
    controllo->limiti.timeoutMs = 300;
    controllo->allAvvio();
    // The first failure ends the start-up check, so the page and news questions are never sent.
    EXPECT_EQ(server.requests().size(), 1) << "nothing more is asked after the first failure";
    EXPECT_FALSE(controllo->offriAggiornamento());

    // The news request alone hangs: the version already received is still offered.
    rispondi("2.1.0.16", "0");
    server.silence(kNotizie);
    controllo->allAvvio();
    // No address is stored for the news that never came.
    EXPECT_TRUE(percorsoWeb().isEmpty());
    EXPECT_FALSE(controllo->offriAggiornamento());
    // The window still received the download page; finestreAperte was empty after the first run,
    // which opened nothing.
    EXPECT_EQ(finestreAperte, QStringList{kScaricamento});
}

TEST_F(ControlloTest, WithoutAServerAddressNothingIsAsked)
{
    auto senza = nuovoControllo(QString());
    senza->allAvvio();
    EXPECT_FALSE(senza->offriAggiornamento());
    // An empty address makes no connection at all, not even a failed one.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(finestreAperte.isEmpty());
}
