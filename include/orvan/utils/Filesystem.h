/// @file
/// Files and folders of the platform layer.
///
/// Paths are UTF-8; `"/"` and `"\"` are both accepted as separators. Operations that
/// change the filesystem throw ExceptionSystem (or ExceptionFile for copyFile)
/// with the failing path; the queries answer false or null instead.
///
/// Threads: every function may be called from any thread. The filesystem is
/// shared with other threads and processes: what a query answered may have
/// changed by the next call.
#pragma once

#include <orvan/Export.h>

#include <cstdio>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Makes sure the folder exists, creating every missing parent first. An empty
/// path does nothing; a folder that appears meanwhile (another process creating
/// it) counts as created. Throws "error while creating directory %s" with the
/// first folder that could not be created, or "invalid drive %s" for a bare
/// drive ("X:") that does not exist.
/// @note Drive letters exist on Windows only; elsewhere "X:" is a folder name.
ORVAN_API void createDirectory(const std::string& path);

/// Makes sure a folder that every local user may write into exists, missing
/// parents as `createDirectory`. Throws "error while creating directory %s".
/// @note On POSIX a new folder gets mode 01777 (world-writable and sticky, as
/// /tmp); an existing one is accepted only if it is a real folder, not a
/// symbolic link, owned by root or the effective user and, when its group or
/// everyone may write into it, sticky. On Windows this is `createDirectory`.
ORVAN_API void createSharedDirectory(const std::string& path);

/// Creates a new folder that nothing of that name existed as before, missing
/// parents as `createDirectory`. Throws "error while creating directory %s" when
/// anything of that name exists already, or when creation fails.
/// @note On POSIX the folder gets mode 0700.
ORVAN_API void createExclusiveDirectory(const std::string& path);

/// Whether the path names an existing folder.
ORVAN_API bool isDirectory(const std::string& path);

/// Whether the path names an existing regular file (a folder is not one).
ORVAN_API bool fileExists(const std::string& path);

/// Opens a C stream with a C library mode text ("rb", "wb", "ab", ...); null on
/// failure, and for a folder in every mode.
ORVAN_API std::FILE* fileOpen(const std::string& path, const std::string& mode);

/// The UTC calendar date (month 1 to 12, day 1 to 31) of the file's last write.
/// Throws "Error while retrieving file time (invalid handle = %d)" when the file
/// cannot be opened, "Error while retrieving file time (error = %d) file" when
/// its time cannot be read, with the system's error code.
/// @note On Windows the file is opened without sharing, so a file that another
/// process holds open fails with 32 (sharing violation).
ORVAN_API void getFileLastWriteTime(const std::string& path, int& year, int& month, int& day);

/// Copies the file `source` to `target`, or into `target` under the source's
/// name when `target` is a folder. Throws ExceptionFile when either file cannot
/// be opened, when reading, writing or closing fails (the target may then be
/// left partly written), and when both name the same file.
ORVAN_API void copyFile(const std::string& source, const std::string& target);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
