#include "FileVersion.h"

#include <array>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QStringList>

#include "platform/Version.h"

namespace platform {

namespace {

#define BREVORA_VERSION_RECORD_PREFIX "@(#)Brevora file version "

constexpr qsizetype kPartCount = 4;
constexpr unsigned kPartMax = 65535;
// "65535.65535.65535.65535"; a longer run of digits after the prefix is not a record.
constexpr qsizetype kMaxVersionLength = 23;
constexpr qsizetype kChunkSize = 256 * 1024;

// The record: prefix, version, terminating zero byte. `used` stops the compiler from folding it away,
// and ownVersion() makes a static link keep it.
[[gnu::used]] const char kRecord[] = BREVORA_VERSION_RECORD_PREFIX BREVORA_VERSION;

// The reader takes its pattern from the record itself, so no second copy of the prefix sits in the binary.
constexpr qsizetype kPrefixLength = sizeof(BREVORA_VERSION_RECORD_PREFIX) - 1;

#undef BREVORA_VERSION_RECORD_PREFIX

// Four dot-separated runs of digits, each at most 65535, ended by a zero byte (or the end of \a text).
constexpr std::optional<std::array<unsigned, kPartCount>> parseVersion(std::string_view text)
{
    std::array<unsigned, kPartCount> parts{};
    qsizetype part = 0;
    qsizetype digits = 0;
    for (const char c : text) {
        if (c == '\0')
            break;
        if (c == '.') {
            if (digits == 0 || ++part == kPartCount)
                return std::nullopt;
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        parts[part] = parts[part] * 10 + static_cast<unsigned>(c - '0');
        if (parts[part] > kPartMax)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0 || part != kPartCount - 1)
        return std::nullopt;
    return parts;
}

static_assert(parseVersion(BREVORA_VERSION).has_value(),
              "the project version must have four parts, each from 0 to 65535");
static_assert(sizeof(BREVORA_VERSION) - 1 <= kMaxVersionLength,
              "the project version has too many leading zeros");

QString formatVersion(const std::array<unsigned, kPartCount>& parts)
{
    QStringList texts;
    for (const unsigned part : parts)
        texts << QString::number(part);
    return texts.join(QLatin1Char('.'));
}

// The version of a record whose prefix ends where \a afterPrefix starts, if the bytes there make one.
std::optional<std::array<unsigned, kPartCount>> recordedVersion(QByteArrayView afterPrefix)
{
    const qsizetype end = afterPrefix.indexOf('\0');
    if (end < 0 || end > kMaxVersionLength)
        return std::nullopt;
    return parseVersion(std::string_view(afterPrefix.data(), static_cast<size_t>(end)));
}

} // namespace

QString FileVersion::ownVersion()
{
    return formatVersion(*parseVersion(std::string_view(kRecord + kPrefixLength)));
}

QString FileVersion::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};

    const QByteArrayView prefix(kRecord, kPrefixLength);
    // A whole record with the longest version: prefix, version, terminating zero byte.
    constexpr qsizetype kRecordLength = kPrefixLength + kMaxVersionLength + 1;

    QByteArray window;
    window.reserve(kChunkSize + kRecordLength);
    bool atEnd = false;
    while (!atEnd) {
        const qsizetype kept = window.size();
        window.resize(kept + kChunkSize);
        const qint64 got = file.read(window.data() + kept, kChunkSize);
        if (got < 0)
            return {};
        window.resize(kept + got);
        atEnd = got == 0;

        qsizetype keepFrom = qMax<qsizetype>(0, window.size() - (kPrefixLength - 1));
        for (qsizetype at = QByteArrayView(window).indexOf(prefix); at >= 0;
             at = QByteArrayView(window).indexOf(prefix, at + 1)) {
            const QByteArrayView rest = QByteArrayView(window).sliced(at + kPrefixLength);
            if (const auto parts = recordedVersion(rest))
                return formatVersion(*parts);
            // A record cut off by the end of this chunk is decided once the next chunk is in.
            if (!atEnd && rest.size() < kRecordLength - kPrefixLength && rest.indexOf('\0') < 0) {
                keepFrom = at;
                break;
            }
        }
        window.remove(0, keepFrom);
    }
    return {};
}

} // namespace platform
