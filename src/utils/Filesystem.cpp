#include <orvan/utils/Filesystem.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Paths.h>

#include <cstdint>

#include "utils/FilesystemBackend.h"
#include "utils/LineReading.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// The path with the system's separator throughout and without trailing
/// separators (the first character always stays).
std::string systemForm(const std::string& path, char separator) {
  std::string text = path;
  for (char& c : text)
    if (c == '/' || c == '\\') c = separator;
  while (text.size() > 1 && text.back() == separator) text.pop_back();
  return text;
}

/// Creates every missing parent of `path` (in system form), from the left. A
/// separator that starts the path, follows another one, or follows a drive's
/// ":" ends no folder to create (roots and network prefixes).
void createParents(const std::string& path, char separator, bool drives, const char* function) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != separator) continue;
    const char previous = path[i - 1];
    if (previous == separator || (drives && previous == ':')) continue;
    const std::string parent = path.substr(0, i);
    if (!isDirectory(parent) && !backend::makeDirectory(parent))
      ORVAN_THROW(ExceptionSystem, "error while creating directory %s", function, parent.c_str());
  }
}

char systemSeparator() { return backend::pathsHaveDrives() ? '\\' : '/'; }

}  // namespace

void createDirectory(const std::string& path) {
  if (path.empty()) return;
  const bool drives = backend::pathsHaveDrives();
  const char separator = systemSeparator();
  const std::string target = systemForm(path, separator);
  if (isDirectory(target)) return;

  createParents(target, separator, drives, "Orvan::Core::Portable::createDirectory");

  if (drives && path.size() == 2 && path[1] == ':') {
    if (!backend::driveExists(path))
      ORVAN_THROW(ExceptionSystem, "invalid drive %s", "Orvan::Core::Portable::createDirectory",
                  path.c_str());
    return;
  }
  if (!backend::makeDirectory(target))
    ORVAN_THROW(ExceptionSystem, "error while creating directory %s",
                "Orvan::Core::Portable::createDirectory", path.c_str());
}

void createSharedDirectory(const std::string& path) {
  const char separator = systemSeparator();
  const std::string target = systemForm(path, separator);
  createParents(target, separator, backend::pathsHaveDrives(),
                "Orvan::Core::Portable::createSharedDirectory");
  if (!backend::makeSharedDirectory(target))
    ORVAN_THROW(ExceptionSystem, "error while creating directory %s",
                "Orvan::Core::Portable::createSharedDirectory", path.c_str());
}

void createExclusiveDirectory(const std::string& path) {
  const char separator = systemSeparator();
  const std::string target = systemForm(path, separator);
  createParents(target, separator, backend::pathsHaveDrives(),
                "Orvan::Core::Portable::createExclusiveDirectory");
  if (!backend::makeExclusiveDirectory(target))
    ORVAN_THROW(ExceptionSystem, "error while creating directory %s",
                "Orvan::Core::Portable::createExclusiveDirectory", path.c_str());
}

bool isDirectory(const std::string& path) {
  return backend::pathKind(path) == backend::PathKind::Directory;
}

bool fileExists(const std::string& path) {
  const backend::PathKind kind = backend::pathKind(path);
  if (kind != backend::PathKind::None) return kind == backend::PathKind::RegularFile;
  // The status could not be read: whether the file opens decides.
  std::FILE* stream = fileOpen(path, "r");
  if (!stream) return false;
  std::fclose(stream);
  return true;
}

std::FILE* fileOpen(const std::string& path, const std::string& mode) {
  return backend::openStream(path, mode);
}

void getFileLastWriteTime(const std::string& path, int& year, int& month, int& day) {
  int error = 0;
  switch (backend::lastWriteDate(path, year, month, day, error)) {
    case backend::FileTimeResult::Done:
      return;
    case backend::FileTimeResult::OpenFailed:
      ORVAN_THROW(ExceptionSystem, "Error while retrieving file time (invalid handle = %d)",
                  "Orvan::Core::Portable::getFileLastWriteTime", error);
    case backend::FileTimeResult::TimeFailed:
      break;
  }
  ORVAN_THROW(ExceptionSystem, "Error while retrieving file time (error = %d) file",
              "Orvan::Core::Portable::getFileLastWriteTime", error);
}

void copyFile(const std::string& source, const std::string& target) {
  std::string destination = target;
  if (isDirectory(target)) destination = target + "/" + getFileName(source, false);
  // Opening the target for writing would truncate the source.
  if (backend::sameFile(source, destination))
    ORVAN_THROW(ExceptionFile, "Cannot copy file '%s' onto itself",
                "Orvan::Core::Portable::copyFile", source.c_str());

  RegularFile input(source);
  input.openFile(FileStreamMode::Read);
  RegularFile output(destination);
  output.openFile(FileStreamMode::Write);

  constexpr std::uint32_t blockSize = 4096;
  char block[blockSize];
  for (;;) {
    const std::uint32_t count = input.read(block, blockSize);
    if (count > 0 && output.write(block, count) != count) {
      // The failed write is the error to report; closing the partial target
      // would only report the same loss again.
      try {
        output.close();
      } catch (const Exception&) {
      }
      ORVAN_THROW(ExceptionFile, "Error while writing file '%s'", "Orvan::Core::Portable::copyFile",
                  destination.c_str());
    }
    if (count < blockSize) {
      // A short block is the end of the file, or a read error that would
      // otherwise never reach it.
      if (!input.eof())
        ORVAN_THROW(ExceptionFile, "Error while reading file '%s'",
                    "Orvan::Core::Portable::copyFile", source.c_str());
      break;
    }
  }
  input.close();
  // Closing writes what is still buffered: a full disk throws here.
  output.close();
}

namespace {

/// Holds the stream's lock, when the backend takes one, for one piece.
class PieceLock {
 public:
  explicit PieceLock(std::FILE* stream_)
      : stream(backend::lockStream(stream_) ? stream_ : nullptr) {}
  PieceLock(const PieceLock&) = delete;
  PieceLock& operator=(const PieceLock&) = delete;
  ~PieceLock() {
    if (stream) backend::unlockStream(stream);
  }

 private:
  std::FILE* stream;  // null when no lock is held
};

}  // namespace

std::size_t readLinePiece(std::FILE* stream, char* buffer, std::size_t capacity, bool& lineEnd) {
  bool seenLineEnd = false;
  std::size_t length = 0;
  const PieceLock lock(stream);
  while (length < capacity && !seenLineEnd) {
    const std::size_t taken =
        backend::takeBuffered(stream, buffer + length, capacity - length, seenLineEnd);
    if (taken != 0) {
      length += taken;
      continue;
    }
    // Nothing buffered: one byte read refills the buffer (or meets the end of
    // the stream, or an error) and answers the first byte.
    const int c = backend::getByteLocked(stream);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    seenLineEnd = c == '\n';
  }
  lineEnd = seenLineEnd;
  return length;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
