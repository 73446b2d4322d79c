#pragma once

#include <QString>

namespace platform {

//! Unpacking of a ZIP archive into a folder.
class Zip
{
public:
    Zip() = delete;

    //! Unpacks the whole of \a archive over \a folder, recreating the archive's folders and overwriting
    //! files of the same name; files of \a folder that the archive does not hold stay. The archive is
    //! refused whole, and \a folder left exactly as it was, when it cannot be read or when any entry would
    //! land outside the folder (an absolute path, a drive letter, a ".." segment, a symbolic link). The
    //! work is done in a new folder beside \a folder that takes its place only once everything unpacked.
    //! Returns false, with the reason in \a error when given, on any failure.
    static bool unpack(const QString& archive, const QString& folder, QString* error = nullptr);
};

} // namespace platform
