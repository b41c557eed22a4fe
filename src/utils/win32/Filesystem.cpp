#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Win32.h"
#include "utils/FilesystemBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

// Every path goes to the wide system call, so that names outside the ANSI code
// page (a user named José) work.

bool pathsHaveDrives() { return true; }

PathKind pathKind(const std::string& path) {
  struct _stat64 status;
  if (_wstat64(win32::widen(path).c_str(), &status) != 0) return PathKind::None;
  if ((status.st_mode & _S_IFMT) == _S_IFDIR) return PathKind::Directory;
  if ((status.st_mode & _S_IFMT) == _S_IFREG) return PathKind::RegularFile;
  return PathKind::Other;
}

bool driveExists(const std::string& drive) {
  // Windows answers DRIVE_NO_ROOT_DIR for a letter that no volume is mounted at.
  const UINT type = GetDriveTypeW(win32::widen(drive + "\\").c_str());
  return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

bool makeDirectory(const std::string& path) {
  if (CreateDirectoryW(win32::widen(path).c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && pathKind(path) == PathKind::Directory;
}

// Folders under the shared locations inherit their access from the parent.
bool makeSharedDirectory(const std::string& path) { return makeDirectory(path); }

bool makeExclusiveDirectory(const std::string& path) {
  return CreateDirectoryW(win32::widen(path).c_str(), nullptr) != 0;
}

std::FILE* openStream(const std::string& path, const std::string& mode) {
  return _wfopen(win32::widen(path).c_str(), win32::widen(mode).c_str());
}

namespace {

#if defined(_UCRT)
// The universal C runtime keeps its buffer to itself: every byte goes through
// _getc_nolock.
std::size_t takeBuffered(std::FILE*, char*, std::size_t, bool&) { return 0; }
#else
/// Moves bytes that `stream` has already buffered into `buffer`: up to and
/// including the first "\n" (setting `lineEnd`), at most `room` of them, and
/// none when the buffer is empty. msvcrt keeps the unread bytes at _ptr, _cnt
/// of them, the pair that its _getc_nolock reads and advances one byte at a
/// time; the buffer holds what the handle's text mode, if any, has already
/// translated. Advancing the pair by the bytes taken leaves the stream exactly
/// where that many _getc_nolock calls would. Needs the stream's lock.
std::size_t takeBuffered(std::FILE* stream, char* buffer, std::size_t room, bool& lineEnd) {
  if (stream->_cnt <= 0) return 0;
  const char* const next = stream->_ptr;
  std::size_t count = std::min(static_cast<std::size_t>(stream->_cnt), room);
  if (const void* found = std::memchr(next, '\n', count)) {
    count = static_cast<std::size_t>(static_cast<const char*>(found) - next) + 1;
    lineEnd = true;
  }
  std::memcpy(buffer, next, count);
  stream->_ptr += count;
  stream->_cnt -= static_cast<int>(count);
  return count;
}
#endif

}  // namespace

std::size_t readLinePiece(std::FILE* stream, char* buffer, std::size_t capacity, bool& lineEnd) {
  bool seenLineEnd = false;
  std::size_t length = 0;
  _lock_file(stream);
  while (length < capacity && !seenLineEnd) {
    const std::size_t taken = takeBuffered(stream, buffer + length, capacity - length, seenLineEnd);
    if (taken != 0) {
      length += taken;
      continue;
    }
    // Nothing buffered: _getc_nolock refills the buffer (or meets the end of
    // the stream, or an error) and answers the first byte.
    const int c = _getc_nolock(stream);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    seenLineEnd = c == '\n';
  }
  _unlock_file(stream);
  lineEnd = seenLineEnd;
  return length;
}

FileTimeResult lastWriteDate(const std::string& path, int& year, int& month, int& day, int& error) {
  HANDLE file = CreateFileW(win32::widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_READONLY, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return FileTimeResult::OpenFailed;
  }
  FILETIME written;
  const BOOL read = GetFileTime(file, nullptr, nullptr, &written);
  error = static_cast<int>(GetLastError());
  CloseHandle(file);
  SYSTEMTIME date;
  if (!read || !FileTimeToSystemTime(&written, &date)) {
    if (read) error = static_cast<int>(GetLastError());
    return FileTimeResult::TimeFailed;
  }
  year = date.wYear;
  month = date.wMonth;
  day = date.wDay;
  return FileTimeResult::Done;
}

namespace {

/// The volume and index that identify a file, whatever path names it.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
  HANDLE file = CreateFileW(win32::widen(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL done = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  return done != 0;
}

}  // namespace

bool sameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (!fileIdentity(first, a) || !fileIdentity(second, b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
