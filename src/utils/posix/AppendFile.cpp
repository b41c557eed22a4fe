#include "utils/AppendFile.h"

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {

AppendFile::~AppendFile() { close(); }

AppendFile::OpenResult AppendFile::open(const std::string& path) {
  close();
  // O_NONBLOCK so that a FIFO without a reader fails at once (ENXIO) instead
  // of blocking until one comes; it is cleared again for the regular file.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0)
    return errno == EISDIR || errno == ENXIO ? OpenResult::NotRegularFile : OpenResult::Failed;
  OpenResult result = OpenResult::Opened;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    result = OpenResult::Failed;
  } else if (!S_ISREG(status.st_mode)) {
    result = OpenResult::NotRegularFile;  // a FIFO with a reader, a device
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) result = OpenResult::Failed;
  }
  if (result != OpenResult::Opened) {
    ::close(fd);
    return result;
  }
  handle = fd;
  return result;
}

std::size_t AppendFile::append(const char* data, std::size_t size) {
  if (handle == -1) return 0;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = ::write(static_cast<int>(handle), data + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // ENOSPC, EFBIG, EIO...: the rest is lost
    written += static_cast<std::size_t>(count);
  }
  return written;
}

void AppendFile::close() {
  if (handle == -1) return;
  ::close(static_cast<int>(handle));
  handle = -1;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
