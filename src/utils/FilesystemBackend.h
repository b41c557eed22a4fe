// What each backend of the platform layer provides for files and folders. The
// portable logic (path scanning, messages, copying) lives in Filesystem.cpp and
// Paths.cpp; posix/Filesystem.cpp and win32/Filesystem.cpp make the system
// calls. Paths arrive as UTF-8; no function here throws a library exception.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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

/// Takes the stream's lock for the reading of one line piece; false when no
/// lock was taken because the process is known to have a single thread (then
/// `unlockStream` is not called).
bool lockStream(std::FILE* stream);

/// Releases the lock that `lockStream` took.
void unlockStream(std::FILE* stream);

/// Moves bytes that the C runtime has already buffered for `stream` into
/// `buffer`: up to and including the first "\n" (setting `lineEnd`), at most
/// `room` of them; none when the buffer is empty or the runtime keeps it to
/// itself. Leaves the stream exactly where that many byte reads would. Needs
/// the stream's lock.
std::size_t takeBuffered(std::FILE* stream, char* buffer, std::size_t room, bool& lineEnd);

/// One byte of the stream as getc answers it (EOF at the end or on an error),
/// refilling the runtime's buffer when it is empty. Needs the stream's lock.
int getByteLocked(std::FILE* stream);

/// Where reading the last-write date stopped.
enum class FileTimeResult { Done, OpenFailed, TimeFailed };

/// The UTC date of the file's last write; `error` gets the system's code on
/// failure. Releases whatever it opened before returning.
FileTimeResult lastWriteDate(const std::string& path, int& year, int& month, int& day, int& error);

/// Whether both paths name one existing file (the same object, whatever the
/// spelling). False when either does not exist.
bool sameFile(const std::string& first, const std::string& second);

/// The names in folder `path` ("." and ".." left out), without following a
/// link at `path`; false when it cannot be read.
bool listFolder(const std::string& path, std::vector<std::string>& names);

/// Creates the file `path`, which must not exist (a link there counts as
/// existing), for the calling user only (POSIX mode 0600; on Windows the
/// access that the folder passes on), and writes
/// `contents` into it; false when any step fails (a part-written file is
/// removed).
bool writeNewFile(const std::string& path, const std::string& contents);

/// The contents of `path` when it is a regular file, not a link, of at most
/// `limit` bytes, that belongs to the calling user (POSIX: its owner; Windows
/// leaves that to the system's access rules); false otherwise.
bool readOwnFile(const std::string& path, std::size_t limit, std::string& contents);

/// What `removeOwnTree` did.
enum class RemoveResult { Removed, Missing, NotOwned, Failed };

/// Removes `path`, which must belong to the calling user, and, when it is a
/// folder, everything in it. A link, at `path` or anywhere inside, is removed
/// itself: its target is never followed. Works without recursion and with a
/// fixed number of open descriptors or handles, however deep the tree. What
/// another process removes meanwhile counts as removed. Missing when nothing
/// had that name, NotOwned (nothing touched) for another user's, Failed when
/// something is left, or when a folder on the way was moved meanwhile (the
/// removal then stops, touching nothing outside the tree).
RemoveResult removeOwnTree(const std::string& path);

/// Removes the file (or link) `path` itself. Removed when this call removed
/// it, Missing when nothing had that name (another process may have been
/// faster), Failed otherwise.
RemoveResult removeFile(const std::string& path);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
