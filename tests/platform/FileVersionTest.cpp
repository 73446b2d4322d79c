/*
 * Tests FileVersion::read, which finds a marker followed by a dotted version in a file's bytes and
 * returns it as four plain numbers, and ownVersion. The fixture writes each case to a fresh
 * numbered file in a temporary folder. Records are surrounded by filler that looks like executable
 * data. Cases cover malformed records, records split across read boundaries, missing or unreadable
 * paths, and the running test binary itself.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/FileVersion.h"
#include "platform/Version.h"

using platform::FileVersion;

namespace {

// Assembled from pieces so that this test executable, which is read back below, holds no record of its own.
QByteArray record(const QByteArray& version)
{
    // The trailing zero byte ends the version text; a record whose zero is chopped off counts as
    // cut off.
    return QByteArray("@(#)Brevora") + QByteArray(" file version ") + version + '\0';
}

// Bytes like those of an executable: zeros, digits, dots and text, but no record.
QByteArray filler(qsizetype size)
{
    // The literal is split after \x7f because E and F are hex digits and would otherwise join the
    // escape.
    static const char pattern[] = "\0\x7f"
                                  "ELF\x02\x01 1.3.2.0 Brevora file version\0@(#)\xff\x90";
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = pattern[(i * 7 + i / 13) % (sizeof pattern - 1)];
    return bytes;
}

class FileVersionFile : public testing::Test
{
protected:
    QString write(const QByteArray& contents)
    {
        // The counter gives each call its own file, so cases run in a loop do not overwrite each
        // other's input.
        const QString path = m_dir.filePath(QStringLiteral("file%1.bin").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(contents), contents.size());
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST_F(FileVersionFile, VersionTextComesBackAsFourPlainNumbers)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {
        {"1.3.2.0", "1.3.2.0"},      {"2.1.0.15", "2.1.0.15"},
        {"0.0.0.0", "0.0.0.0"},      {"65535.65535.65535.65535", "65535.65535.65535.65535"},
        {"01.03.002.00", "1.3.2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FileVersion::read(write(filler(5000) + record(c.stored) + filler(3000))),
                  QLatin1String(c.read));
    }
}

TEST_F(FileVersionFile, MalformedRecordIsNoVersion)
{
    const struct
    {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"three parts", record("1.3.2")},
        {"five parts", record("1.3.2.0.7")},
        {"empty part", record("1..2.0")},
        {"part above 65535", record("65536.0.0.0")},
        {"no digits at all", record("")},
        {"text after the version", record("1.3.2.0 beta")},
        {"cut off by the end of the file", record("1.3.2.0").chopped(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each malformed record is the last thing in the file, so any result other than empty
        // means read accepted it.
        EXPECT_EQ(FileVersion::read(write(filler(100) + c.tail)), QString());
    }
}

TEST_F(FileVersionFile, MalformedRecordsBeforeTheRealOneAreSkipped)
{
    const QByteArray contents = filler(200) + record("") + filler(50) + record("9.9") + record("7.x.0.0") +
                                record("4.0.1.12") + record("5.5.5.5");
    // Malformed records before the valid one must not stop the search, and the first valid record
    // wins over the later 5.5.5.5.
    EXPECT_EQ(FileVersion::read(write(contents)), QLatin1String("4.0.1.12"));
}

TEST_F(FileVersionFile, RecordAcrossAnyReadBoundaryIsFound)
{
    const qsizetype recordLength = record("12.345.6789.10").size();
    const qsizetype boundaries[] = {4096, 65536, 262144, 1048576, 4194304};
    // The record's start lands 1 to recordLength bytes before each power-of-two boundary,
    // splitting it at many points; back equal to recordLength puts it wholly before the boundary,
    // ending exactly on it.
    const qsizetype backs[] = {1, 5, 11, recordLength / 2, recordLength - 2, recordLength - 1, recordLength};
    for (const qsizetype boundary : boundaries) {
        QByteArray contents = filler(boundary + 100);
        for (const qsizetype back : backs) {
            SCOPED_TRACE(QStringLiteral("%1 bytes before %2").arg(back).arg(boundary).toStdString());
            QByteArray placed = contents;
            // Replacing an equal length overwrites filler in place, so the file stays boundary +
            // 100 bytes long.
            placed.replace(boundary - back, recordLength, record("12.345.6789.10"));
            EXPECT_EQ(FileVersion::read(write(placed)), QLatin1String("12.345.6789.10"));
        }
    }
}

TEST_F(FileVersionFile, FileWithoutRecordOrUnreadableGivesEmpty)
{
    // Three megabytes of filler check that a long search without a record ends empty; the folder
    // path covers a path that exists but is not a regular file.
    EXPECT_EQ(FileVersion::read(write(filler(3 * 1024 * 1024))), QString());
    EXPECT_EQ(FileVersion::read(write(QByteArray())), QString());
    EXPECT_EQ(FileVersion::read(m_dir.filePath(QStringLiteral("missing.exe"))), QString());
    EXPECT_EQ(FileVersion::read(m_dir.path()), QString());
}

TEST(FileVersion, OwnExecutableCarriesTheBuildVersion)
{
    QStringList parts;
    // toUInt drops leading zeros the same way read does, e.g. a part "03" becomes "3".
    for (const QString& part : QStringLiteral(BREVORA_VERSION).split(QLatin1Char('.')))
        parts << QString::number(part.toUInt());
    ASSERT_EQ(parts.size(), 4);

    EXPECT_EQ(FileVersion::ownVersion(), parts.join(QLatin1Char('.')));
    // /proc/self/exe is the running test binary on Linux, so the record read from it must match
    // ownVersion.
    EXPECT_EQ(FileVersion::read(QStringLiteral("/proc/self/exe")), FileVersion::ownVersion());
}
