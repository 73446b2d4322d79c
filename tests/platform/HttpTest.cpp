/*
 * Tests the Http helpers against a LocalHttpServer scripted per path. isWebAddress must accept
 * only http and https URLs with a host, get returns a body as UTF-8 text or nullopt, and download
 * writes a body to a target file. Before each test the fixture checks that the server is listening
 * and the temporary folder exists, and folderContent lets tests prove that finished or failed
 * downloads leave no stray files. Cases cover error statuses, non-web addresses, silent servers,
 * size limits with and without Content-Length, redirect chains and loops, and targets in missing
 * folders.
 */
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Http.h"

#include "support/LocalHttpServer.h"

using platform::Http;

namespace {

// Returns a marker instead of empty bytes on failure, so a missing file cannot pass for an empty
// one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(HttpAddress, OnlyHttpAndHttpsWithAHostAreWebAddresses)
{
    const struct
    {
        const char* address;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:8080/swupdate/lastvers.php?idsw=5", true},
        {"https://example.org/", true},
        {"HTTP://EXAMPLE.ORG/news.zip", true},
        {"file:///etc/passwd", false},
        {"relative/path", false},
        {"/usr/bin/xdg-open", false},
        {"ftp://127.0.0.1/news.zip", false},
        {"//127.0.0.1/news.zip", false},
        {"http:/no-host", false},
        {"mailto:info@example.org", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Upper-case schemes count as web addresses, while an empty address, a scheme-relative one
        // and ftp do not, even with a host present.
        EXPECT_EQ(Http::isWebAddress(QUrl(QString::fromUtf8(c.address))), c.web);
    }
}

class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isListening());
        ASSERT_TRUE(m_dir.isValid());
    }

    // Starts from the default Limits and replaces only the timeout and the byte cap; the 1 MiB
    // default keeps ordinary answers under the cap.
    static Http::Limits limits(int timeoutMs, qint64 maxBytes = 1024 * 1024)
    {
        Http::Limits limits;
        limits.timeoutMs = timeoutMs;
        limits.maxBytes = maxBytes;
        return limits;
    }

    QString file(const QString& name) const { return m_dir.filePath(name); }

    //! What the download folder holds, so a forgotten temporary file shows.
    QStringList folderContent() const
    {
        // Hidden and system entries are listed too, so a dot-prefixed temporary file would also
        // show.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    LocalHttpServer m_server;
    QTemporaryDir m_dir;
};

TEST_F(HttpTest, GetReturnsTheWholeBodyAsUtf8Text)
{
    const struct
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"version with blanks kept", QByteArrayLiteral("  2.1.0.16\r\n")},
        {"accented text", QByteArrayLiteral("Novit\xc3\xa0 \xe2\x82\xac 5")},
        {"empty answer", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path and query are scripted each round, so after the loop the server holds
        // three requests.
        m_server.answer(QStringLiteral("swupdate/lastvers.php?actual=2.1.0.15&idsw=5"), 200, c.body);
        const std::optional<QString> body =
            Http::get(m_server.url(QStringLiteral("swupdate/lastvers.php?actual=2.1.0.15&idsw=5")));
        ASSERT_TRUE(body.has_value());
        // Leading blanks and the CRLF must survive, so get returns the body untrimmed, and an
        // empty answer is still a value.
        EXPECT_EQ(*body, QString::fromUtf8(c.body));
    }
    ASSERT_EQ(m_server.requests().size(), 3);
    const LocalHttpServer::Request& request = m_server.requests().last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, QStringLiteral("/swupdate/lastvers.php?actual=2.1.0.15&idsw=5"));
    // The last request is checked for method, the full target with its query, and the Accept
    // header.
    EXPECT_EQ(request.header("Accept"), "text/html, */*");
}

TEST_F(HttpTest, HttpErrorStatusesFail)
{
    for (const int status : {400, 403, 404, 500, 503}) {
        SCOPED_TRACE(status);
        m_server.answer(QStringLiteral("page"), status, "an error page with a body");
        // Error pages carry a body, which must not be returned as if it were a success.
        EXPECT_FALSE(Http::get(m_server.url(QStringLiteral("page"))).has_value());
    }
    // A path the server was never scripted for must fail the same way.
    EXPECT_FALSE(Http::get(m_server.url(QStringLiteral("not/scripted"))).has_value());
}

TEST_F(HttpTest, AddressesThatAreNotWebAddressesReachNothing)
{
    m_server.answer(QStringLiteral("news.zip"), 200, "PK");
    writeFile(file(QStringLiteral("local.txt")), "a local file");
    const QString port = QString::number(m_server.port());
    const QString addresses[] = {
        QUrl::fromLocalFile(file(QStringLiteral("local.txt"))).toString(),
        QStringLiteral("relative/path"),
        QStringLiteral("/usr/bin/xdg-open"),
        QStringLiteral("ftp://127.0.0.1:%1/news.zip").arg(port),
        QStringLiteral("//127.0.0.1:%1/news.zip").arg(port),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(Http::get(QUrl(address)).has_value());
        // download must fail without creating the target file.
        EXPECT_FALSE(Http::download(QUrl(address), file(QStringLiteral("temp.zip"))));
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("temp.zip"))));
    }
    // A connection already made would be waiting in the listening socket's queue.
    QCoreApplication::processEvents();
    // No connection shows that get and download turn these addresses away before reaching the
    // server.
    EXPECT_EQ(m_server.connections(), 0);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(HttpTest, AServerThatNeverAnswersFailsWithinTheLimit)
{
    m_server.silence(QStringLiteral("swupdate/checkspot.php"));
    // limits(300) allows 300 ms; the silenced path never answers, so only the timeout can end the
    // call.
    EXPECT_FALSE(
        Http::get(m_server.url(QStringLiteral("swupdate/checkspot.php?idsw=5")), limits(300)).has_value());
    // The request did arrive: the failure is the wait, not the connection.
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(HttpTest, AnAnswerOverTheSizeLimitFails)
{
    const struct
    {
        const char* name;
        int size;
        bool contentLength;
        bool accepted;
    } cases[] = {
        {"declared length at the limit", 1000, true, true},
        {"declared length over the limit", 1001, true, false},
        {"undeclared length at the limit", 1000, false, true},
        {"undeclared length over the limit", 1001, false, false},
        {"undeclared length far over the limit", 200000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Answer answer;
        answer.body = QByteArray(c.size, 'x');
        answer.contentLength = c.contentLength;
        m_server.answer(QStringLiteral("big"), answer);
        const std::optional<QString> body =
            Http::get(m_server.url(QStringLiteral("big")), limits(5000, 1000));
        // A body of exactly maxBytes (1000) passes and 1001 fails, whether the length is declared
        // up front or only learned while reading.
        EXPECT_EQ(body.has_value(), c.accepted);
    }
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyToWebAddresses)
{
    writeFile(file(QStringLiteral("secret.txt")), "local secret");
    m_server.answer(QStringLiteral("target"), 200, "arrived");
    // hop2 leads to hop3 and then to target, giving the three-hop chain; loop points back at
    // itself.
    m_server.redirect(QStringLiteral("hop3"), "/target");
    m_server.redirect(QStringLiteral("hop2"), "/hop3");
    m_server.redirect(QStringLiteral("loop"), "/loop");
    const struct
    {
        const char* name;
        QByteArray location;
        bool followed;
    } cases[] = {
        {"relative location", "/target", true},
        {"absolute location", m_server.url(QStringLiteral("target")).toEncoded(), true},
        {"a chain of three", "/hop2", true},
        {"to a local file", QUrl::fromLocalFile(file(QStringLiteral("secret.txt"))).toEncoded(), false},
        {"a loop", "/loop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting start again each round changes only where the first hop points.
        m_server.redirect(QStringLiteral("start"), c.location);
        const std::optional<QString> body = Http::get(m_server.url(QStringLiteral("start")));
        // The redirect's own body ("moved" pages) must not be mixed into the answer.
        EXPECT_EQ(body, c.followed ? std::optional<QString>(QStringLiteral("arrived")) : std::nullopt);
    }
    // The cap of 40 counts requests across all five cases, so the loop case must give up after a
    // bounded number of hops.
    EXPECT_LT(m_server.requests().size(), 40) << "a redirect loop must end after a few requests";
}

TEST_F(HttpTest, DownloadSavesTheBodyAsSentWithTheWebCopyAgent)
{
    const QByteArray archive = QByteArrayLiteral("PK\x03\x04\x00\xff\xfe binary \r\n\x00 end");
    m_server.answer(QStringLiteral("news/spot.zip"), 200, archive);
    const QString target = file(QStringLiteral("temp.zip"));
    // A longer existing target checks that download replaces the file instead of writing over its
    // start.
    writeFile(target, "an older archive, longer than the new one so that a missing truncation would show");

    ASSERT_TRUE(Http::download(m_server.url(QStringLiteral("news/spot.zip")), target));

    EXPECT_EQ(readFile(target), archive);
    // Only temp.zip may remain, so any side file used while downloading must be gone.
    EXPECT_EQ(folderContent(), QStringList{QStringLiteral("temp.zip")});
    ASSERT_EQ(m_server.requests().size(), 1);
    // download sends the WebCopy agent together with the same Accept header as get.
    EXPECT_EQ(m_server.requests().first().header("User-Agent"), "WebCopy");
    EXPECT_EQ(m_server.requests().first().header("Accept"), "text/html, */*");
}

TEST_F(HttpTest, AFailedDownloadLeavesNoFileAndTouchesNothingElse)
{
    LocalHttpServer::Answer tooLong;
    tooLong.body = QByteArray(5000, 'x');
    tooLong.contentLength = false;
    m_server.answer(QStringLiteral("missing.zip"), 404, "no such archive");
    m_server.silence(QStringLiteral("silent.zip"));
    m_server.answer(QStringLiteral("huge.zip"), tooLong);
    m_server.redirect(QStringLiteral("elsewhere.zip"), "file:///etc/hostname");
    const char* paths[] = {"missing.zip", "silent.zip", "huge.zip", "elsewhere.zip"};

    const QString target = file(QStringLiteral("temp.zip"));
    const QString neighbour = file(QStringLiteral("fattura.pdf"));
    writeFile(neighbour, "a PDF left by the mail hand-off");
    for (const char* path : paths) {
        // Each failure runs with and without an existing target, and both must end with only the
        // neighbour, so a failed download also removes an older archive.
        for (const bool olderArchive : {false, true}) {
            SCOPED_TRACE(std::string(path) +
                         (olderArchive ? ", over an older archive" : ", no older archive"));
            if (olderArchive)
                writeFile(target, "an older archive");
            // limits(300, 1000) makes silent.zip time out and the 5000-byte huge.zip exceed the
            // cap; missing.zip fails on its 404 and elsewhere.zip on a redirect to a local file.
            EXPECT_FALSE(Http::download(m_server.url(QString::fromUtf8(path)), target, limits(300, 1000)));
            EXPECT_EQ(folderContent(), QStringList{QStringLiteral("fattura.pdf")});
            EXPECT_EQ(readFile(neighbour), "a PDF left by the mail hand-off");
        }
    }
}

TEST_F(HttpTest, DownloadIntoAMissingFolderFails)
{
    m_server.answer(QStringLiteral("news.zip"), 200, "PK");
    // The temp subfolder does not exist; download must not create it, and the empty listing after
    // shows no partial file in the parent.
    EXPECT_FALSE(
        Http::download(m_server.url(QStringLiteral("news.zip")), file(QStringLiteral("temp/temp.zip"))));
    EXPECT_TRUE(folderContent().isEmpty());
}

} // namespace
