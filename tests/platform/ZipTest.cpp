/*
 * Tests Zip::unpack, which unpacks an archive over a target folder. The test archives are built
 * here with libzip through makeArchive. Each test snapshots the whole temporary root, not just
 * "web", so it also catches work folders left beside the target. The tests check that other files
 * in the folder are kept. They check that the whole archive is refused when any entry would leave
 * the folder, when the file is not a readable archive, or when extraction fails partway, with the
 * tree left unchanged. They also check that links are never followed, that a missing target is
 * created, and that "web.nuovo" and "web.vecchio" left by an earlier unpacking are handled.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Zip.h"

using platform::Zip;

namespace {

//! One entry of an archive made by a test; a link's content is where it points.
struct Item
{
    enum Kind { File, Folder, Link };
    QByteArray name;
    QByteArray content;
    Kind kind = File;
};

//! Writes \a items as the archive \a path with libzip, names stored exactly as given. With \a stored the
//! files are not compressed, so a test can find and damage their bytes.
testing::AssertionResult makeArchive(const QString& path, const std::vector<Item>& items, bool stored = false)
{
    int code = 0;
    // ZIP_TRUNCATE lets the test loops reuse one path, replacing the previous case's archive each
    // time.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return testing::AssertionFailure() << "cannot create the archive, libzip error " << code;
    for (const Item& item : items) {
        if (item.kind == Item::Folder) {
            // Breaking, not returning, lets the entry-count check below report the failure and
            // discard the handle.
            if (zip_dir_add(zip, item.name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                break;
            continue;
        }
        // With freep 0, libzip reads the item's own bytes until zip_close, so the items must
        // outlive the handle.
        zip_source_t* source = zip_source_buffer(zip, item.content.constData(), item.content.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(zip, item.name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that could not be added still belongs to the caller.
            zip_source_free(source);
            break;
        }
        if (item.kind == Item::Link)
            zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        if (stored)
            zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
    }
    // The message is read here, before zip_discard frees the handle.
    const QString failure = QString::fromUtf8(zip_strerror(zip));
    // Each item adds exactly one entry, so a shorter count means the loop stopped on an error.
    if (zip_get_num_entries(zip, 0) != static_cast<zip_int64_t>(items.size())) {
        zip_discard(zip);
        return testing::AssertionFailure() << "cannot add every entry: " << failure.toStdString();
    }
    // When zip_close fails, the handle stays open and must still be discarded.
    if (zip_close(zip) != 0) {
        const std::string reason = zip_strerror(zip);
        zip_discard(zip);
        return testing::AssertionFailure() << "cannot write the archive: " << reason;
    }
    return testing::AssertionSuccess();
}

void writeFile(const QString& path, const QByteArray& content)
{
    // This creates missing parent folders, for example "web/sub" for "web/sub/keep2.txt".
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

//! Everything below \a root, one sorted line per file, folder and link with its content, so that two
//! snapshots differ whenever anything was written, removed or left behind.
std::vector<std::string> snapshot(const QString& root)
{
    std::vector<std::string> lines;
    // Hidden and system entries are listed so that dot-files left behind also count. Without
    // FollowSymlinks, the iterator does not descend into linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        std::string line = QDir(root).relativeFilePath(path).toStdString();
        // Links are tested first, because isDir is also true for a link to a folder.
        if (info.isSymLink())
            line += " -> " + info.symLinkTarget().toStdString();
        else if (info.isDir())
            line += "/";
        else {
            QFile file(path);
            line += ": " + (file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>");
        }
        lines.push_back(line);
    }
    // Sorting makes the comparison independent of the directory's iteration order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

//! A folder "web" with a few files of its own, as the program's web folder looks after an earlier news
//! archive, and a place for archives outside it.
class ZipTest : public ::testing::Test
{
protected:
    // These three files are never in any test archive, so the tests can see whether unpacking kept
    // or lost them.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_archives.isValid());
        writeFile(web(QStringLiteral("index.html")), "old page");
        writeFile(web(QStringLiteral("keep.txt")), "not in the archive");
        writeFile(web(QStringLiteral("sub/keep2.txt")), "not in the archive either");
    }

    QString root(const QString& relative) const { return m_root.filePath(relative); }
    QString web(const QString& relative = QString()) const
    {
        // With no argument, this returns the "web" folder itself.
        return relative.isEmpty() ? root(QStringLiteral("web")) : root(QStringLiteral("web/") + relative);
    }
    QString archive() const { return m_archives.filePath(QStringLiteral("temp.zip")); }

    //! The folder after an archive holding only "index.html" was unpacked over it, with nothing beside it.
    static std::vector<std::string> webWithNewIndex()
    {
        return {
            "web/",
            "web/index.html: new page",
            "web/keep.txt: not in the archive",
            "web/sub/",
            "web/sub/keep2.txt: not in the archive either",
        };
    }

    QTemporaryDir m_root;
    QTemporaryDir m_archives;
};

TEST_F(ZipTest, UnpacksOverTheFolderKeepingItsOtherFiles)
{
    // The logo holds a NUL and a 0xff byte, to check binary content. "img/" has no entry of its
    // own and must be created from the file's path.
    ASSERT_TRUE(makeArchive(archive(), {
                                           {"index.html", "new page"},
                                           {"sub/", {}, Item::Folder},
                                           {"sub/news.html", "news"},
                                           {"img/logo.png", QByteArray("\x89PNG\0\xff", 6)},
                                           {"empty/", {}, Item::Folder},
                                       }));
    QString error;
    ASSERT_TRUE(Zip::unpack(archive(), web(), &error)) << error.toStdString();

    // The logo line is built with an explicit length of 24, that is 18 characters of name and ": "
    // plus 6 bytes, because the embedded NUL would end a C string.
    const std::vector<std::string> expected = {
        "web/",
        "web/empty/",
        "web/img/",
        std::string("web/img/logo.png: \x89PNG\0\xff", 24),
        "web/index.html: new page",
        "web/keep.txt: not in the archive",
        "web/sub/",
        "web/sub/keep2.txt: not in the archive either",
        "web/sub/news.html: news",
    };
    EXPECT_EQ(snapshot(m_root.path()), expected);
}

TEST_F(ZipTest, RefusesTheWholeArchiveWhenAnEntryLandsOutsideTheFolder)
{
    // The escape cases come in both slash styles, plus drive letters, a folder entry, and a link
    // entry whose target is "..".
    const struct
    {
        const char* name;
        Item bad;
    } cases[] = {
        {"parent folder", {"../evil.txt", "evil"}},
        {"parent folder further down", {"a/../../evil.txt", "evil"}},
        {"absolute path", {"/abs.txt", "evil"}},
        {"drive letter", {"C:/x.txt", "evil"}},
        {"drive letter without separator", {"c:x.txt", "evil"}},
        {"backslash parent folder", {"..\\evil.txt", "evil"}},
        {"backslash parent folder further down", {"a\\..\\..\\evil.txt", "evil"}},
        {"backslash-rooted path", {"\\evil.txt", "evil"}},
        {"folder entry outside", {"../evil/", {}, Item::Folder}},
        {"symbolic link", {"link", "..", Item::Link}},
    };
    const std::vector<std::string> before = snapshot(m_root.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good entry comes first, so that only a check of every name before anything is written keeps
        // the folder as it was.
        ASSERT_TRUE(makeArchive(archive(), {{"index.html", "new page"}, c.bad}));
        QString error;
        EXPECT_FALSE(Zip::unpack(archive(), web(), &error));
        EXPECT_FALSE(error.isEmpty());
        // Each case is compared with the snapshot taken before the loop, so it also shows that
        // earlier cases left nothing behind.
        EXPECT_EQ(snapshot(m_root.path()), before);
    }
}

TEST_F(ZipTest, RefusesWhatIsNotAReadableArchive)
{
    ASSERT_TRUE(makeArchive(archive(), {{"index.html", "new page"}, {"sub/news.html", "news"}}));
    QFile whole(archive());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The first 40 bytes of a valid archive cut off everything after the first entry's start,
    // including the archive's closing records.
    const QByteArray truncated = whole.readAll().left(40);

    const struct
    {
        const char* name;
        const char* file;
        QByteArray content;
    } cases[] = {
        {"text file", "news.zip", "<html>not an archive</html>"},
        {"empty file", "empty.zip", QByteArray()},
        {"truncated archive", "truncated.zip", truncated},
        {"missing file", "missing.zip", QByteArray()},
    };
    const std::vector<std::string> before = snapshot(m_root.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_archives.filePath(QString::fromUtf8(c.file));
        // "missing.zip" is never written, so unpack gets a path that does not exist.
        if (QString::fromUtf8(c.file) != QLatin1String("missing.zip"))
            writeFile(path, c.content);
        QString error;
        EXPECT_FALSE(Zip::unpack(path, web(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(snapshot(m_root.path()), before);
    }
}

TEST_F(ZipTest, AFailureHalfWayLeavesTheFolderAsItWas)
{
    const struct
    {
        const char* name;
        std::vector<Item> items;
        bool damaged;
    } cases[] = {
        {"a file and a folder of one name",
         {{"index.html", "new page"}, {"clash", "x"}, {"clash/x.txt", "x"}},
         false},
        {"a file over one of the folder's folders", {{"index.html", "new page"}, {"sub", "x"}}, false},
        {"an entry whose bytes were damaged",
         {{"index.html", "new page"}, {"second.txt", "PAYLOAD-TO-DAMAGE"}},
         true},
    };
    const std::vector<std::string> before = snapshot(m_root.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the damaged case is stored uncompressed, so its payload appears verbatim in the
        // file and can be found.
        ASSERT_TRUE(makeArchive(archive(), c.items, c.damaged));
        if (c.damaged) {
            QFile file(archive());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype at = bytes.indexOf("PAYLOAD-TO-DAMAGE");
            ASSERT_GE(at, 0);
            // Changing one byte keeps the archive's structure intact while corrupting that entry's
            // content.
            bytes[at] = 'X';
            file.seek(0);
            file.write(bytes);
        }
        QString error;
        EXPECT_FALSE(Zip::unpack(archive(), web(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(snapshot(m_root.path()), before);
    }
}

TEST_F(ZipTest, NeverWritesThroughALinkTheFolderHolds)
{
    QDir().mkpath(root(QStringLiteral("outside")));
    // "web/link" points to a folder beside "web", so an entry "link/evil.txt" would land outside
    // the target if the link were followed.
    ASSERT_TRUE(QFile::link(root(QStringLiteral("outside")), web(QStringLiteral("link"))));
    ASSERT_TRUE(makeArchive(archive(), {{"link/evil.txt", "evil"}}));
    const std::vector<std::string> before = snapshot(m_root.path());

    QString error;
    EXPECT_FALSE(Zip::unpack(archive(), web(), &error));
    EXPECT_EQ(snapshot(m_root.path()), before);
}

TEST_F(ZipTest, UnpackingIntoAMissingFolderCreatesIt)
{
    ASSERT_TRUE(makeArchive(archive(), {{"index.html", "new page"}, {"sub/news.html", "news"}}));
    // The targets are a single new folder, two new levels, and a name with a space and a trailing
    // slash.
    const char* folders[] = {"nuova", "due/livelli", "con barra/"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        QString error;
        ASSERT_TRUE(Zip::unpack(archive(), place.filePath(QString::fromUtf8(folder)), &error))
            << error.toStdString();
        std::vector<std::string> expected;
        QString prefix;
        // Each path level gets its own folder line. "due/livelli" gives "due/" and "due/livelli/".
        // SkipEmptyParts drops the empty piece after a trailing slash.
        for (const QString& step : QString::fromUtf8(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            prefix += step + QLatin1Char('/');
            expected.push_back(prefix.toStdString());
        }
        const std::string inside = prefix.toStdString();
        expected.push_back(inside + "index.html: new page");
        expected.push_back(inside + "sub/");
        expected.push_back(inside + "sub/news.html: news");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(snapshot(place.path()), expected);
    }
}

TEST_F(ZipTest, ClearsANewFolderLeftByAnEarlierUnpacking)
{
    // The leftover "web.nuovo" must be gone afterwards, because the expected snapshot lists only
    // "web".
    writeFile(root(QStringLiteral("web.nuovo/junk.txt")), "half of an earlier unpacking");
    ASSERT_TRUE(makeArchive(archive(), {{"index.html", "new page"}}));
    QString error;
    ASSERT_TRUE(Zip::unpack(archive(), web(), &error)) << error.toStdString();

    EXPECT_EQ(snapshot(m_root.path()), webWithNewIndex());
}

TEST_F(ZipTest, BringsBackAFolderAnEarlierUnpackingLeftAside)
{
    // An unpacking that stopped between its two renames leaves the folder's real content set aside.
    ASSERT_TRUE(QDir().rename(web(), root(QStringLiteral("web.vecchio"))));
    ASSERT_TRUE(makeArchive(archive(), {{"index.html", "new page"}}));
    QString error;
    // Afterwards, the files set aside in "web.vecchio" must be back in "web" beside the new index,
    // and "web.vecchio" itself must be gone.
    ASSERT_TRUE(Zip::unpack(archive(), web(), &error)) << error.toStdString();

    EXPECT_EQ(snapshot(m_root.path()), webWithNewIndex());
}

} // namespace
