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

}  // namespace Testing
}  // namespace Orvan
