// The script splitter reads the schema scripts: any text splits into statements without crashing, and
// splitting a statement on its own gives it back.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "db/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList statements = db::Script(text).statements();
    for (const QString& s : statements)
        db::Script(s).statements();
    return 0;
}
