#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vector>

#include "Win32.h"
#include "utils/FilesystemBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

// Every path goes to the wide system call, so that names outside the ANSI code
// page (a user named José) work, in the form of win32::widePath, so that long
// ones work.

bool pathsHaveDrives() { return true; }

PathKind pathKind(const std::string& path) {
  // Asked of a handle rather than with _wstat64, which refuses the "?" of a
  // prefixed long path. The handle has no access (a file that another process
  // holds without sharing still answers) and follows links, as stat does.
  const win32::Handle file(CreateFileW(
      win32::widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.isOpen()) return PathKind::None;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return PathKind::Other;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information)) return PathKind::None;
  return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory
                                                                   : PathKind::RegularFile;
}

bool driveExists(const std::string& drive) {
  // Windows answers DRIVE_NO_ROOT_DIR for a letter that no volume is mounted at.
  const UINT type = GetDriveTypeW(win32::widen(drive + "\\").c_str());
  return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

bool makeDirectory(const std::string& path) {
  if (CreateDirectoryW(win32::widePath(path).c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && pathKind(path) == PathKind::Directory;
}

// Folders under the shared locations inherit their access from the parent.
bool makeSharedDirectory(const std::string& path) { return makeDirectory(path); }

bool makeExclusiveDirectory(const std::string& path) {
  return CreateDirectoryW(win32::widePath(path).c_str(), nullptr) != 0;
}

std::FILE* openStream(const std::string& path, const std::string& mode) {
  return _wfopen(win32::widePath(path).c_str(), win32::widen(mode).c_str());
}

bool lockStream(std::FILE* stream) {
  _lock_file(stream);
  return true;
}

void unlockStream(std::FILE* stream) { _unlock_file(stream); }

#if defined(_UCRT)
// The universal C runtime keeps its buffer to itself: every byte goes through
// _getc_nolock.
std::size_t takeBuffered(std::FILE*, char*, std::size_t, bool&) { return 0; }
#else
// msvcrt keeps the unread bytes at _ptr, _cnt of them, the pair that its
// _getc_nolock reads and advances one byte at a time; the buffer holds what the
// handle's text mode, if any, has already translated. Advancing the pair by the
// bytes taken leaves the stream exactly where that many _getc_nolock calls
// would.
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

int getByteLocked(std::FILE* stream) { return _getc_nolock(stream); }

FileTimeResult lastWriteDate(const std::string& path, int& year, int& month, int& day, int& error) {
  const win32::Handle file(CreateFileW(win32::widePath(path).c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr));
  if (!file.isOpen()) {
    error = static_cast<int>(GetLastError());
    return FileTimeResult::OpenFailed;
  }
  FILETIME written;
  const BOOL read = GetFileTime(file.get(), nullptr, nullptr, &written);
  error = static_cast<int>(GetLastError());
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

/// What the file at `path` (the argument of a wide call) is, following links;
/// false when it cannot be opened.
bool fileInformation(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& information) {
  const win32::Handle file(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen() && GetFileInformationByHandle(file.get(), &information) != 0;
}

}  // namespace

bool sameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (!fileInformation(win32::widePath(first), a) || !fileInformation(win32::widePath(second), b))
    return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool listFolder(const std::string& path, std::vector<std::string>& names) {
  const std::wstring folder = win32::widePath(path);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(win32::narrow(name.c_str()));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}

bool writeNewFile(const std::string& path, const std::string& contents) {
  const std::wstring name = win32::widePath(path);
  bool written = false;
  {
    win32::Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) return false;
    DWORD count = 0;
    written = WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &count,
                        nullptr) &&
              count == contents.size();
  }
  if (!written) DeleteFileW(name.c_str());
  return written;
}

bool readOwnFile(const std::string& path, std::size_t limit, std::string& contents) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which the attributes
  // then show; a link is not read.
  win32::Handle file(CreateFileW(win32::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.isOpen()) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
          0 ||
      information.nFileSizeHigh != 0 || information.nFileSizeLow > limit)
    return false;
  std::string text(limit + 1, '\0');
  DWORD size = 0;
  if (!ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &size, nullptr) ||
      size > limit)
    return false;
  text.resize(size);
  contents = text;
  return true;
}

namespace {

/// Whether a system error code says that nothing has the name (any more).
bool isGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

/// Whether nothing has the name `path` (the argument of a wide call) now. A
/// removal that the system accepted is only pending while another process
/// holds the entry open: only this look tells that it is gone.
bool isGoneNow(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && isGone(GetLastError());
}

/// The volume and index that identify a folder, without following a link.
struct FolderIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FolderIdentity& other) const {
    return volume == other.volume && high == other.high && low == other.low;
  }
};

/// How a look at a folder went.
enum class Look { Folder, Other, Gone, Failed };

/// What is at `absolute` (an absolute path in the caller's form, see
/// LongPaths.h), without following a link: a folder with its identity, or
/// something else.
Look lookAt(const std::wstring& absolute, FolderIdentity& identity, DWORD& attributes) {
  const std::wstring path = win32::withLongPathPrefix(absolute);
  attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return isGone(GetLastError()) ? Look::Gone : Look::Failed;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return Look::Other;
  const win32::Handle folder(CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!folder.isOpen()) return isGone(GetLastError()) ? Look::Gone : Look::Failed;
  if (!GetFileInformationByHandle(folder.get(), &information)) return Look::Failed;
  identity.volume = information.dwVolumeSerialNumber;
  identity.high = information.nFileIndexHigh;
  identity.low = information.nFileIndexLow;
  return Look::Folder;
}

/// Removes the entry at `absolute` that is no folder to enter: a file, or a
/// link (a folder link with RemoveDirectoryW), never followed. What is gone
/// already counts as removed.
bool removeLeaf(const std::wstring& absolute, DWORD attributes) {
  const std::wstring path = win32::withLongPathPrefix(absolute);
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!folder && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  const BOOL removed = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  return removed || isGone(GetLastError());
}

/// One folder on the way down a tree that is being removed: its path, its
/// identity, to check it when the removal comes back to it, and the
/// subfolders that are still to be removed.
struct RemovalLevel {
  std::wstring path;
  FolderIdentity identity;
  std::vector<std::wstring> folders;
  /// Whether everything in it that was met so far went.
  bool emptied = true;
};

/// Removes what the folder of `level` holds besides folders, and lists its
/// folders. One search handle at a time, closed before the next folder.
void emptyFolder(RemovalLevel& level) {
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      FindFirstFileW(win32::withLongPathPrefix(level.path + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    if (!isGone(GetLastError())) level.emptied = false;
    return;
  }
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      level.folders.push_back(name);
    else if (!removeLeaf(level.path + L"\\" + name, attributes))
      level.emptied = false;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

/// Removes the folder at `absolute` with everything in it, without recursion
/// and with one search handle at a time: the names still to visit wait on the
/// heap. Each folder's identity is noted on the way down and checked when the
/// removal comes back to it; when the path names another folder by then (the
/// tree was moved), the removal stops and fails.
RemoveResult removeFolder(const std::wstring& absolute) {
  std::vector<RemovalLevel> levels(1);
  levels[0].path = absolute;
  DWORD attributes = 0;
  switch (lookAt(absolute, levels[0].identity, attributes)) {
    case Look::Folder:
      break;
    case Look::Other:
      return removeLeaf(absolute, attributes) ? RemoveResult::Removed : RemoveResult::Failed;
    case Look::Gone:
      return RemoveResult::Missing;
    case Look::Failed:
      return RemoveResult::Failed;
  }
  emptyFolder(levels[0]);
  for (;;) {
    RemovalLevel& level = levels.back();
    if (!level.folders.empty()) {
      RemovalLevel next;
      next.path = level.path + L"\\" + level.folders.back();
      level.folders.pop_back();
      switch (lookAt(next.path, next.identity, attributes)) {
        case Look::Folder:
          levels.push_back(std::move(next));
          emptyFolder(levels.back());
          break;
        case Look::Other:  // replaced by a link or a file since it was listed
          if (!removeLeaf(next.path, attributes)) level.emptied = false;
          break;
        case Look::Gone:
          break;
        case Look::Failed:
          level.emptied = false;
          break;
      }
      continue;
    }
    const RemovalLevel done = std::move(level);
    levels.pop_back();
    if (!levels.empty()) {
      FolderIdentity identity;
      if (lookAt(levels.back().path, identity, attributes) != Look::Folder ||
          !(identity == levels.back().identity))
        return RemoveResult::Failed;
    }
    const std::wstring path = win32::withLongPathPrefix(done.path);
    const bool removed = done.emptied && (RemoveDirectoryW(path.c_str()) || isGone(GetLastError()));
    if (levels.empty())
      return removed && isGoneNow(path) ? RemoveResult::Removed : RemoveResult::Failed;
    if (!removed) levels.back().emptied = false;
  }
}

}  // namespace

RemoveResult removeOwnTree(const std::string& path) {
  // The folders of other users are kept apart by the system's access rules
  // and by the user name in the owner marker.
  // Paths inside are composed from the absolute form, and prefixed call by
  // call where they are long.
  return removeFolder(win32::absolutePath(win32::widen(path)));
}

RemoveResult removeFile(const std::string& path) {
  // DeleteFileW may answer success in two processes that delete one file at
  // once. A handle that shares nothing and deletes the file when it closes
  // is held by one process at a time: that one removes the file, and the
  // others find it held or gone.
  const win32::Handle file(
      CreateFileW(win32::widePath(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.isOpen()) return RemoveResult::Removed;
  const DWORD error = GetLastError();
  return isGone(error) || error == ERROR_SHARING_VIOLATION ? RemoveResult::Missing
                                                           : RemoveResult::Failed;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
