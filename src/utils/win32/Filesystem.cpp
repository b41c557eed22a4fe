#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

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

std::size_t readLinePiece(std::FILE* stream, char* buffer, std::size_t capacity, bool& lineEnd) {
  lineEnd = false;
  std::size_t length = 0;
  _lock_file(stream);
  while (length < capacity) {
    const int c = _getc_nolock(stream);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') {
      lineEnd = true;
      break;
    }
  }
  _unlock_file(stream);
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
