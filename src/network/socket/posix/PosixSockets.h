// Gateway of the POSIX socket backend: the platform layer's POSIX gateway (its
// system headers and errno texts), then the BSD socket headers, and the helpers
// that the socket sources share.
#pragma once

#include "utils/posix/Posix.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include <orvan/network/socket/Sockets.h>

namespace Orvan {
namespace Core {
namespace Portable {
/// The descriptor that a handle holds.
inline int nativeSocket(const SocketHandle& handle) { return static_cast<int>(handle.socket); }

namespace posix {

/// Polls one descriptor for `events`, waiting at most `timeout` microseconds
/// in all: a wait that a signal interrupts resumes with the time that is left.
/// Answers poll's result (1 ready, 0 time-out, -1 failure); `revents` receives
/// what was reported.
inline int pollFor(int fd, short events, std::uint32_t timeout, short& revents) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(timeout);
  std::int64_t remaining = timeout;
  for (;;) {
    pollfd entry{fd, events, 0};
    // poll counts in milliseconds: round up, so that a short time-out still
    // waits instead of polling once.
    const std::int64_t milliseconds = (remaining + 999) / 1000;
    const int result = ::poll(&entry, 1, static_cast<int>(milliseconds));
    if (result >= 0 || errno != EINTR) {
      revents = entry.revents;
      return result;
    }
    remaining =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (remaining < 0) remaining = 0;
  }
}

}  // namespace posix
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
