// Gateway of the POSIX backend: the one header that brings in the system
// headers, and the helpers that every POSIX source of the platform layer shares:
// the text of an errno value and a descriptor that closes itself.
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// glibc 2.32 and later tell whether the process has ever started a second
// thread; elsewhere every stream lock is taken.
#if defined(__has_include)
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define ORVAN_KNOWS_SINGLE_THREADED 1
#endif
#endif

#include <cerrno>
#include <cstring>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace posix {

/// The system's text for an errno value (strerror_r: strerror is not safe from
/// several threads). glibc's variant answers a pointer, the POSIX one a status.
inline const char* pickErrorText(const char* text, const char*) { return text; }
inline const char* pickErrorText(int status, const char* buffer) {
  return status == 0 ? buffer : "Unknown error";
}
inline std::string errorText(int error) {
  char buffer[256] = {0};
  return pickErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
}

/// A file descriptor that closes itself: every path out of a function that
/// opened one releases it. Not retried after EINTR: the descriptor is released
/// whatever close answers.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd; }
  bool isOpen() const { return fd >= 0; }

  /// Closes the descriptor held, if any, and holds `other` instead.
  void reset(int other = -1) {
    if (fd >= 0) ::close(fd);
    fd = other;
  }
  /// Hands the descriptor over without closing it.
  int release() {
    const int held = fd;
    fd = -1;
    return held;
  }

 private:
  int fd;
};

}  // namespace posix
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
