#include "utils/AppendFile.h"

#include <algorithm>
#include <stdexcept>

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

/// The most that one WriteFile takes.
constexpr std::size_t largestWrite = 0x40000000;

/// The byte that appenders lock around each append, far past any end that a
/// file reaches, so that the lock never stands in the way of reading.
OVERLAPPED appendLockRegion() {
  OVERLAPPED region = {};
  region.Offset = 0xFFFFFFFE;
  region.OffsetHigh = 0x7FFFFFFF;
  return region;
}

}  // namespace

AppendFile::~AppendFile() { close(); }

AppendFile::OpenResult AppendFile::open(const std::string& path) {
  close();
  std::wstring widePath;
  try {
    widePath = win32::widen(path);
  } catch (const std::range_error&) {
    return OpenResult::Failed;  // not UTF-8: no file has that name
  }
  // With the right to append but not to write, every write goes to the end of
  // the file at that moment, whatever other handles append meanwhile. The
  // right to read lets the handle lock (see append). Others may read, write
  // and rename the file while it is open, as with a file opened by the C
  // runtime.
  HANDLE file = CreateFileW(widePath.c_str(), FILE_READ_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return folder ? OpenResult::NotRegularFile : OpenResult::Failed;
  }
  // A pipe or a device ("\\.\pipe\...", "NUL") opens too.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return OpenResult::NotRegularFile;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return OpenResult::Opened;
}

std::size_t AppendFile::append(const char* data, std::size_t size) {
  if (handle == -1) return 0;
  // Windows itself appends each write whole; Wine finds the end and writes
  // there in two steps, so that two handles appending at once overwrite each
  // other. Appenders that lock the same byte around each append are safe
  // there too. Where the file system has no locks, the append goes ahead
  // unlocked.
  OVERLAPPED region = appendLockRegion();
  const bool locked = LockFileEx(native(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &region) != 0;
  std::size_t written = 0;
  while (written < size) {
    const DWORD piece = static_cast<DWORD>(std::min(size - written, largestWrite));
    DWORD count = 0;
    if (!WriteFile(native(handle), data + written, piece, &count, nullptr) || count == 0)
      break;  // a full disk, a failing device: the rest is lost
    written += count;
  }
  if (locked) {
    region = appendLockRegion();
    UnlockFileEx(native(handle), 0, 1, 0, &region);
  }
  return written;
}

void AppendFile::close() {
  if (handle == -1) return;
  CloseHandle(native(handle));
  handle = -1;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
