// The update server's three plain-text answers, one a line: the last version, the update page and the
// news archive. The version is compared with the program's, and the addresses are checked before use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Http.h"

#include "access/ControlloAggiornamenti.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList answers =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    const QString version = answers.value(0);
    const QString installed = answers.value(1, QStringLiteral("1.0.0.0"));
    const auto newer = ControlloAggiornamenti::versionePiuRecente(version, installed);
    const auto older = ControlloAggiornamenti::versionePiuRecente(installed, version);
    // Either both read or neither, and no two versions are each newer than the other.
    if (newer.has_value() != older.has_value() || (newer && *newer && *older))
        std::abort();
    for (int i = 1; i < answers.size(); ++i)
        platform::Http::isWebAddress(QUrl(answers[i].trimmed()));
    return 0;
}
