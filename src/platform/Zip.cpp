#include "platform/Zip.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

namespace fs = std::filesystem;

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

//! One entry of the archive with the place it lands at, relative to the folder and joined with "/".
struct Entry
{
    zip_uint64_t index = 0;
    QString path;
    bool directory = false;
};

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString errorText(const std::error_code& code)
{
    return QString::fromLocal8Bit(code.message().c_str());
}

//! The entry's place inside the folder, or nothing when \a name would reach outside it. Archives made on
//! Windows may separate with "\", so both separators count.
std::optional<QString> relativePath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList kept;
    for (const QString& segment : name.split(separators, Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return std::nullopt;
        if (segment != QLatin1String("."))
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

//! Reads and checks every entry before anything is written, so a bad entry refuses the whole archive.
bool readEntries(zip_t* archive, std::vector<Entry>& entries, QString* error)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return fail(error, QStringLiteral("cannot read the archive's entries"));
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!raw)
            return fail(error, QStringLiteral("cannot read the name of entry %1: %2")
                                   .arg(index)
                                   .arg(QString::fromUtf8(zip_strerror(archive))));
        const QString name = QString::fromUtf8(raw);
        if (isSymbolicLink(archive, index))
            return fail(error, QStringLiteral("entry \"%1\" is a symbolic link").arg(name));
        const std::optional<QString> path = relativePath(name);
        if (!path)
            return fail(error, QStringLiteral("entry \"%1\" lands outside the folder").arg(name));
        const bool directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (path->isEmpty() && !directory)
            return fail(error, QStringLiteral("entry %1 has no file name").arg(index));
        if (!path->isEmpty())
            entries.push_back({index, *path, directory});
    }
    return true;
}

//! True when a step of \a relative below \a root is a symbolic link, which could carry a write
//! elsewhere; only the folder's own content can hold one, the archive's links are refused.
bool passesThroughLink(const fs::path& root, const QString& relative)
{
    fs::path step = root;
    for (const QString& segment : relative.split(QLatin1Char('/'))) {
        step /= toPath(segment);
        std::error_code code;
        if (fs::is_symlink(fs::symlink_status(step, code)))
            return true;
    }
    return false;
}

bool extractFile(zip_t* archive, const Entry& entry, const fs::path& target, QString* error)
{
    EntryFile in(zip_fopen_index(archive, entry.index, 0));
    if (!in)
        return fail(error, QStringLiteral("cannot open entry \"%1\": %2")
                               .arg(entry.path, QString::fromUtf8(zip_strerror(archive))));
    QFile out(QFile::decodeName(target.c_str()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(entry.path, out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        // libzip checks the entry's checksum when the last byte has been read.
        const zip_int64_t read = zip_fread(in.get(), buffer, sizeof buffer);
        if (read < 0)
            return fail(error, QStringLiteral("cannot read entry \"%1\": %2")
                                   .arg(entry.path, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (read == 0)
            break;
        if (out.write(buffer, read) != read)
            return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(entry.path, out.errorString()));
    }
    if (!out.flush())
        return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(entry.path, out.errorString()));
    return true;
}

bool extractAll(zip_t* archive, const std::vector<Entry>& entries, const fs::path& root, QString* error)
{
    for (const Entry& entry : entries) {
        if (passesThroughLink(root, entry.path))
            return fail(error, QStringLiteral("\"%1\" goes through a symbolic link").arg(entry.path));
        const fs::path target = root / toPath(entry.path);
        std::error_code code;
        fs::create_directories(entry.directory ? target : target.parent_path(), code);
        if (code)
            return fail(
                error,
                QStringLiteral("cannot create the folder of \"%1\": %2").arg(entry.path, errorText(code)));
        if (!entry.directory && !extractFile(archive, entry, target, error))
            return false;
    }
    return true;
}

//! Puts \a fresh in the place of \a target; the old content goes aside first and comes back if the
//! new folder cannot take its name.
bool swapIn(const fs::path& fresh, const fs::path& target, const fs::path& aside, QString* error)
{
    std::error_code code;
    if (!fs::exists(target, code)) {
        fs::rename(fresh, target, code);
        if (code)
            return fail(error, QStringLiteral("cannot put the new folder in place: %1").arg(errorText(code)));
        return true;
    }
    fs::rename(target, aside, code);
    if (code)
        return fail(error, QStringLiteral("cannot move the old folder aside: %1").arg(errorText(code)));
    fs::rename(fresh, target, code);
    if (code) {
        std::error_code ignored;
        fs::rename(aside, target, ignored);
        return fail(error, QStringLiteral("cannot put the new folder in place: %1").arg(errorText(code)));
    }
    // The new content is in place; an old folder that will not go is removed at the next unpacking.
    fs::remove_all(aside, code);
    return true;
}

//! Clears what an earlier run that stopped half-way left beside the folder. An old folder set aside
//! while the folder itself is missing is the folder's real content and goes back.
bool clearLeftovers(const fs::path& target, const fs::path& fresh, const fs::path& aside, QString* error)
{
    std::error_code code;
    if (fs::exists(fs::symlink_status(aside, code))) {
        if (fs::exists(fs::symlink_status(target, code)))
            fs::remove_all(aside, code);
        else
            fs::rename(aside, target, code);
        if (code)
            return fail(error, QStringLiteral("cannot clear a folder left by an earlier unpacking: %1")
                                   .arg(errorText(code)));
    }
    fs::remove_all(fresh, code);
    if (code)
        return fail(
            error,
            QStringLiteral("cannot clear a folder left by an earlier unpacking: %1").arg(errorText(code)));
    return true;
}

} // namespace

bool Zip::unpack(const QString& archive, const QString& folder, QString* error)
{
    int openError = 0;
    Archive zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &openError));
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        fail(error, QStringLiteral("cannot open \"%1\": %2")
                        .arg(archive, QString::fromUtf8(zip_error_strerror(&reason))));
        zip_error_fini(&reason);
        return false;
    }
    std::vector<Entry> entries;
    if (!readEntries(zip.get(), entries, error))
        return false;

    // cleanPath drops a trailing "/", so the folders beside it are really beside it and not inside.
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const fs::path target = toPath(base);
    const fs::path fresh = toPath(base + QStringLiteral(".nuovo"));
    const fs::path aside = toPath(base + QStringLiteral(".vecchio"));

    if (!clearLeftovers(target, fresh, aside, error))
        return false;
    std::error_code code;
    const fs::file_status status = fs::symlink_status(target, code);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status))
        return fail(error, QStringLiteral("\"%1\" is not a folder").arg(folder));

    if (exists)
        fs::copy(target, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    else
        fs::create_directories(fresh, code);
    const auto discard = [&] {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return false;
    };
    if (code) {
        fail(error, QStringLiteral("cannot prepare the new folder: %1").arg(errorText(code)));
        return discard();
    }
    if (!extractAll(zip.get(), entries, fresh, error) || !swapIn(fresh, target, aside, error))
        return discard();
    return true;
}

} // namespace platform
