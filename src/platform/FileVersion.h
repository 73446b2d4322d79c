#pragma once

#include <QString>

namespace platform {

//! The program's four-part version, recorded inside the executable at build time and read back from a file.
class FileVersion
{
public:
    FileVersion() = delete;

    //! The version this program was built with, as read() gives it for the program's own file.
    //! Calling it also keeps the record in an executable that links this library statically.
    static QString ownVersion();

    //! The version recorded in the file at \a path: four decimal numbers of 0 to 65535 without leading
    //! zeros, joined by "." ("1.3.2.0"). Empty when the file cannot be read or holds no record.
    static QString read(const QString& path);
};

} // namespace platform
