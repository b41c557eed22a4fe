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

bool listFolder(const std::string& path, std::vector<std::string>& names) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return false;
  }
  while (dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  ::closedir(folder);
  return true;
}

bool writeNewFile(const std::string& path, const std::string& contents) {
  posix::Descriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.isOpen()) return false;
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t count = ::write(file.get(), contents.data() + written, contents.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ::unlink(path.c_str());
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

bool readOwnFile(const std::string& path, std::size_t limit, std::string& contents) {
  posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen()) return false;
  struct stat status;
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid() || static_cast<std::size_t>(status.st_size) > limit)
    return false;
  std::string text(limit + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    const ssize_t count = ::read(file.get(), &text[size], text.size() - size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    size += static_cast<std::size_t>(count);
    if (size > limit) return false;  // grew after the look
  }
  text.resize(size);
  contents = text;
  return true;
}

namespace {

/// What identifies a folder, whatever path leads to it.
struct FolderIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

/// One folder on the way down a tree that is being removed: its identity, to
/// check it when the removal climbs back into it, its name in its parent, and
/// the subfolders that are still to be removed.
struct RemovalLevel {
  FolderIdentity identity;
  std::string name;
  std::vector<std::string> folders;
  /// Whether everything in it that was met so far went.
  bool emptied = true;
};

/// How a step of the removal went.
enum class Step { Done, Gone, Failed };

/// Opens the folder `name` of the open folder `parent` without following a
/// link, with its identity.
Step openFolder(int parent, const char* name, posix::Descriptor& folder, FolderIdentity& identity) {
  posix::Descriptor opened(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.isOpen()) return errno == ENOENT ? Step::Gone : Step::Failed;
  struct stat status;
  if (::fstat(opened.get(), &status) != 0) return Step::Failed;
  identity = FolderIdentity{status.st_dev, status.st_ino};
  folder.reset(opened.release());
  return Step::Done;
}

/// Removes what the open folder `folder` holds besides folders, and lists its
/// folders in `level`. A link, like any other entry that is no folder, is
/// unlinked itself. An entry that is gone already counts as removed.
void emptyFolder(int folder, RemovalLevel& level) {
  // The stream takes a descriptor of its own, so that `folder` stays usable.
  DIR* const entries = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!entries) {
    level.emptied = false;
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const char* const name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat status;
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) level.emptied = false;
    } else if (S_ISDIR(status.st_mode)) {
      level.folders.emplace_back(name);
    } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
      level.emptied = false;
    }
  }
  ::closedir(entries);
}

/// Removes the folder `name` of the open folder `parent` with everything in
/// it, without recursion and with a fixed number of descriptors, whatever the
/// depth of the tree: it descends one folder at a time, keeping on the heap
/// only the names still to visit and the identity of each folder on the way
/// down, and climbs back through "..", which must be the folder it came from.
/// When it is not (the tree was moved meanwhile), the removal stops there and
/// fails, and nothing outside the tree is touched.
RemoveResult removeFolderAt(int parent, const std::string& name) {
  posix::Descriptor current;
  std::vector<RemovalLevel> levels(1);
  levels[0].name = name;
  switch (openFolder(parent, name.c_str(), current, levels[0].identity)) {
    case Step::Done:
      break;
    case Step::Gone:
      return RemoveResult::Missing;
    case Step::Failed:
      return RemoveResult::Failed;
  }
  emptyFolder(current.get(), levels[0]);
  for (;;) {
    RemovalLevel& level = levels.back();
    if (!level.folders.empty()) {
      const std::string child = std::move(level.folders.back());
      level.folders.pop_back();
      posix::Descriptor folder;
      RemovalLevel next;
      const Step opened = openFolder(current.get(), child.c_str(), folder, next.identity);
      if (opened == Step::Failed) {
        // Replaced by something else since it was listed: a link or a file
        // goes itself.
        if (::unlinkat(current.get(), child.c_str(), 0) != 0 && errno != ENOENT)
          level.emptied = false;
      }
      if (opened != Step::Done) continue;
      next.name = child;
      current.reset(folder.release());
      levels.push_back(std::move(next));
      emptyFolder(current.get(), levels.back());
      continue;
    }
    const RemovalLevel done = std::move(level);
    levels.pop_back();
    if (levels.empty()) {
      current.reset();
      if (!done.emptied) return RemoveResult::Failed;
      // The name must still lead to the folder that was emptied.
      struct stat status;
      if (::fstatat(parent, done.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RemoveResult::Removed : RemoveResult::Failed;
      if (!(FolderIdentity{status.st_dev, status.st_ino} == done.identity))
        return RemoveResult::Failed;
      return ::unlinkat(parent, done.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT
                 ? RemoveResult::Removed
                 : RemoveResult::Failed;
    }
    posix::Descriptor above;
    FolderIdentity identity;
    if (openFolder(current.get(), "..", above, identity) != Step::Done ||
        !(identity == levels.back().identity))
      return RemoveResult::Failed;
    current.reset(above.release());
    if (!done.emptied ||
        (::unlinkat(current.get(), done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
      levels.back().emptied = false;
  }
}

/// The folder that holds `path` and the name of `path` in it.
void splitPath(const std::string& path, std::string& parent, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RemoveResult removeOwnTree(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0)
    return errno == ENOENT ? RemoveResult::Missing : RemoveResult::Failed;
  if (status.st_uid != ::geteuid()) return RemoveResult::NotOwned;
  // Relative to the folder that holds it, as the entries inside are, so that
  // no one can swap a link in between the look and the removal.
  std::string parentPath, name;
  splitPath(path, parentPath, name);
  const posix::Descriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.isOpen()) return RemoveResult::Failed;
  if (!S_ISDIR(status.st_mode)) {
    if (::unlinkat(parent.get(), name.c_str(), 0) == 0) return RemoveResult::Removed;
    return errno == ENOENT ? RemoveResult::Missing : RemoveResult::Failed;
  }
  return removeFolderAt(parent.get(), name);
}

RemoveResult removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return RemoveResult::Removed;
  return errno == ENOENT ? RemoveResult::Missing : RemoveResult::Failed;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
