// What each backend of the platform layer provides for files and folders. The
// portable logic (path scanning, messages, copying) lives in Filesystem.cpp and
// Paths.cpp; posix/Filesystem.cpp and win32/Filesystem.cpp make the system
// calls. Paths arrive as UTF-8; no function here throws a library exception.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Whether paths have drive letters ("C:") and "\\server" network prefixes,
/// and "\" is the system's separator (Windows).
bool pathsHaveDrives();

enum class PathKind { None, Directory, RegularFile, Other };

/// What the path names, following symbolic links; None when the system cannot
/// tell (missing, bad name, ...).
PathKind pathKind(const std::string& path);

/// Whether the bare drive ("X:") exists. Only asked where `pathsHaveDrives`.
bool driveExists(const std::string& drive);

/// Creates one folder; true when it exists as a folder afterwards, whether made
/// now or by someone else in the meantime.
bool makeDirectory(const std::string& path);

/// Creates one folder that every local user may write into, or accepts an
/// existing one that is safe to share; false otherwise.
bool makeSharedDirectory(const std::string& path);

/// Creates one folder that did not exist before, for the calling user only;
/// false when anything of that name exists or creation fails.
bool makeExclusiveDirectory(const std::string& path);

/// `fopen` of a UTF-8 path; null for a folder, which cannot be opened as a
/// stream in any mode.
std::FILE* openStream(const std::string& path, const std::string& mode);

/// Reads bytes of `stream` into `buffer` until a "\n", which is stored too,
/// `capacity` bytes or the end of the stream (or a read error). Returns the
/// count stored, NUL bytes included; `lineEnd` tells whether the last of them
/// is the "\n". Nothing beyond the last byte stored is consumed: the next read
/// of the stream, by any means, starts right after it. Where the C runtime's
/// buffer can be reached, runs of buffered bytes are searched and copied at
/// once; the stream's lock is taken once for the whole piece (and not at all
/// where the process is known to have a single thread).
std::size_t readLinePiece(std::FILE* stream, char* buffer, std::size_t capacity, bool& lineEnd);

/// Where reading the last-write date stopped.
enum class FileTimeResult { Done, OpenFailed, TimeFailed };

/// The UTC date of the file's last write; `error` gets the system's code on
/// failure. Releases whatever it opened before returning.
FileTimeResult lastWriteDate(const std::string& path, int& year, int& month, int& day, int& error);

/// Whether both paths name one existing file (the same object, whatever the
/// spelling). False when either does not exist.
bool sameFile(const std::string& first, const std::string& second);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
