// A file opened for appending, every write landing whole at its end.
//
// Each append goes to the end of the file as the file is at that moment, in
// one system write where the system takes the bytes whole, through the
// system's own append mode (O_APPEND, FILE_APPEND_DATA): lines appended by
// other processes to the same file never land inside one of ours. (On
// Windows each append also locks one byte far past the end, which keeps
// appenders apart under Wine, whose append mode does not.) Nothing is
// buffered in the process, so what `append` answered is in the system's hands.
// Only regular files are opened: a folder, a FIFO or a device is refused, and
// opening never blocks (a FIFO without reader would). Internal to the library;
// one thread at a time may use an AppendFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

class AppendFile {
 public:
  /// What `open` did.
  enum class OpenResult {
    Opened,
    /// Something that is no regular file has that name; nothing is open.
    NotRegularFile,
    /// The system refused (a missing folder, no right, a name that is not
    /// valid UTF-8); nothing is open.
    Failed,
  };

  AppendFile() = default;
  /// Closes the file.
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  /// Opens the file at `path` (UTF-8) for appending, creating it when it does
  /// not exist (with the access that new files get by default); closes first
  /// what was open.
  OpenResult open(const std::string& path);

  /// Appends `size` bytes; answers how many reached the file, fewer than
  /// `size` when the disk is full or the write fails (the bytes that did reach
  /// it stay). Never throws; 0 when nothing is open.
  std::size_t append(const char* data, std::size_t size);

  /// Closes the file; nothing happens when none is open.
  void close();

  bool isOpen() const { return handle != -1; }

 private:
  /// The descriptor, or the Windows handle; -1 (INVALID_HANDLE_VALUE) when
  /// nothing is open.
  std::intptr_t handle = -1;
};

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
