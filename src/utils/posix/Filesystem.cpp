#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Posix.h"
#include "utils/FilesystemBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

bool pathsHaveDrives() { return false; }

PathKind pathKind(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return PathKind::None;
  if (S_ISDIR(status.st_mode)) return PathKind::Directory;
  if (S_ISREG(status.st_mode)) return PathKind::RegularFile;
  return PathKind::Other;
}

// There are no drive letters: "X:" is an ordinary folder name here.
bool driveExists(const std::string&) { return false; }

bool makeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && pathKind(path) == PathKind::Directory;
}

bool makeSharedDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 01777) == 0) {
    // mkdir applies the umask; the folder must be writable by everyone, sticky
    // so that users cannot remove each other's files.
    return ::chmod(path.c_str(), 01777) == 0;
  }
  if (errno != EEXIST) return false;
  // Someone else's folder, or a link placed where the folder should be, could
  // let another user read or replace what is put into it.
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  if (status.st_uid != 0 && status.st_uid != ::geteuid()) return false;
  // Whoever besides the owner may write into it, a group as much as everyone,
  // could remove or rename the folders of others unless the folder is sticky.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX)) return false;
  return true;
}

bool makeExclusiveDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

std::FILE* openStream(const std::string& path, const std::string& mode) {
  std::FILE* stream = std::fopen(path.c_str(), mode.c_str());
  if (!stream) return nullptr;
  // A folder opens for reading here and reads as an empty file; Windows
  // refuses to open one at all, and so does this.
  struct stat status;
  if (::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  return stream;
}

namespace {

/// A process that has never started a second thread has nobody to race with
/// for a stream, so there the lock is left alone, as glibc's own stdio
/// functions leave theirs.
bool onlyThread() {
#if defined(ORVAN_KNOWS_SINGLE_THREADED)
  return __libc_single_threaded != 0;
#else
  return false;
#endif
}

}  // namespace

bool lockStream(std::FILE* stream) {
  if (onlyThread()) return false;
  flockfile(stream);
  return true;
}

void unlockStream(std::FILE* stream) { funlockfile(stream); }

#if defined(__GLIBC__)
// The unread part of a glibc stream's buffer is [_IO_read_ptr, _IO_read_end),
// the same pair that its getc_unlocked reads and advances one byte at a time;
// advancing the read pointer by the bytes taken leaves the stream exactly where
// that many getc calls would.
std::size_t takeBuffered(std::FILE* stream, char* buffer, std::size_t room, bool& lineEnd) {
  const char* next = stream->_IO_read_ptr;
  const char* const end = stream->_IO_read_end;
  if (next >= end) return 0;
  std::size_t count = std::min(static_cast<std::size_t>(end - next), room);
  if (const void* found = std::memchr(next, '\n', count)) {
    count = static_cast<std::size_t>(static_cast<const char*>(found) - next) + 1;
    lineEnd = true;
  }
  std::memcpy(buffer, next, count);
  stream->_IO_read_ptr += count;
  return count;
}
#else
// Other C runtimes keep their buffer to themselves: every byte goes through
// getc_unlocked.
std::size_t takeBuffered(std::FILE*, char*, std::size_t, bool&) { return 0; }
#endif

int getByteLocked(std::FILE* stream) { return getc_unlocked(stream); }

FileTimeResult lastWriteDate(const std::string& path, int& year, int& month, int& day, int& error) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    error = errno;
    return FileTimeResult::OpenFailed;
  }
  const std::time_t written = status.st_mtime;
  struct tm date;
  if (!::gmtime_r(&written, &date)) {
    error = errno;
    return FileTimeResult::TimeFailed;
  }
  year = date.tm_year + 1900;
  month = date.tm_mon + 1;
  day = date.tm_mday;
  return FileTimeResult::Done;
}

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
