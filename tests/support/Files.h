// File facilities that tests need beyond the standard library.
#pragma once

#include <cstdint>
#include <string>

namespace Orvan {
namespace Testing {

/// Keeps a file open for as long as the object lives. On Windows the file is
/// opened without sharing, so that every other open of it fails with a sharing
/// violation; elsewhere it is simply held open.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

  /// Whether the file could be opened.
  bool isHeld() const;

 private:
  std::intptr_t handle;
};

/// While it lives, no file of the process may grow past `bytes`: a write
/// that would fails (EFBIG, the bytes up to the limit written), as on a full
/// disk; the signal that POSIX sends for it is ignored meanwhile. The old
/// limit comes back on destruction. On Windows `available` answers false and
/// the test skips.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool available() const { return active; }

 private:
  bool active = false;
  std::uint64_t savedSoft = 0;
  std::uint64_t savedHard = 0;
  /// The signal's old handler.
  alignas(8) unsigned char savedAction[256] = {};
};

/// Gives the file or folder to a user other than the effective one. Needs the
/// right to change owners (root on POSIX); false when it cannot be done, always
/// false on Windows.
bool giveToAnotherUser(const std::string& path);

/// Makes a FIFO (named pipe) at `path`; false when it cannot, always false on
/// Windows.
bool makeFifo(const std::string& path);

/// Starts a thread that opens the FIFO at `path` for writing, waiting for a
/// reader, and then writes zero bytes into it until the reading end is closed.
/// The thread is never joined: for a child process that ends soon (a death
/// test). Ignores SIGPIPE in the process. Does nothing on Windows.
void writeIntoFifoForever(const std::string& path);

/// Makes `levels` folders named "d", each inside the one before, in the
/// existing folder `folder`, and a file in the deepest; each level is made
/// from the one above, so the tree may go past the system's longest path.
/// False when the system refuses a step.
bool makeDeepTree(const std::string& folder, int levels);

/// Lowers the number of files that the process may hold open to `limit` for
/// as long as the object lives (the POSIX soft limit). Windows has no such
/// limit: there it does nothing.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(std::uint64_t limit);
  OpenFileLimit(const OpenFileLimit&) = delete;
  OpenFileLimit& operator=(const OpenFileLimit&) = delete;
  ~OpenFileLimit();

  /// Whether the limit is in force (always false on Windows).
  bool isSet() const { return set; }

 private:
  std::uint64_t previous = 0;
  bool set = false;
};

}  // namespace Testing
}  // namespace Orvan
