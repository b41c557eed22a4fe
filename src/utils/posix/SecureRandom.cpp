#include "Posix.h"
#include "utils/SecureRandomBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

namespace {

/// For kernels without getrandom.
bool readDeviceRandom(unsigned char* buffer, std::size_t length) {
  int fd;
  do {
    fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  const posix::Descriptor device(fd);
  if (!device.isOpen()) return false;
  while (length > 0) {
    const ssize_t count = ::read(device.get(), buffer, length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    buffer += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

bool readSecureRandom(unsigned char* buffer, std::size_t length) {
  while (length > 0) {
    // A signal or a large request may give fewer bytes than asked: ask for the rest.
    const ssize_t count = ::getrandom(buffer, length, 0);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSYS) return readDeviceRandom(buffer, length);
      return false;
    }
    buffer += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
