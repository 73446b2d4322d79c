// The news archive comes from the network: unpacking it either fills the folder or refuses it, and never
// writes anything outside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder for the whole run, emptied before each input: a new one each time halves the speed.
    static QTemporaryDir root;
    for (const QString& entry :
         QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!QDir(root.filePath(entry)).removeRecursively() && !QFile::remove(root.filePath(entry)))
            std::abort();
    const QString archive = root.filePath(QStringLiteral("temp.zip"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString folder = root.filePath(QStringLiteral("web"));
    QDir().mkpath(folder);
    QString error;
    const bool unpacked = platform::Zip::unpack(archive, folder, &error);
    if (!unpacked && error.isEmpty())
        std::abort();
    // Beside the folder only the archive may remain.
    const QStringList beside =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("temp.zip"), QStringLiteral("web")})
        std::abort();
    return 0;
}
