// Gateway of the Win32 socket backend: the platform layer's Win32 gateway (its
// lean <windows.h>, text conversions and system messages), then Winsock 2. The
// lean set of declarations keeps <windows.h> from pulling in the old winsock.h,
// so Winsock 2 may follow it.
#pragma once

#include "utils/win32/Win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <cstdint>
#include <string>

#include <orvan/network/socket/Sockets.h>

namespace Orvan {
namespace Core {
namespace Portable {

/// The SOCKET that a handle holds.
inline SOCKET nativeSocket(const SocketHandle& handle) {
  return static_cast<SOCKET>(handle.socket);
}

namespace win32 {

static_assert(sizeof(SOCKET) == sizeof(std::uintptr_t), "SOCKET is not pointer-sized");
static_assert(static_cast<std::uintptr_t>(INVALID_SOCKET) == invalidSocket,
              "INVALID_SOCKET does not map to the invalid handle");

/// Winsock counts bytes in an int: a larger request asks for what fits.
inline int clampSize(std::uint32_t size) {
  return size > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

/// Makes `socket` block on its calls, or answer at once when `blocking` is
/// false. False when Winsock refuses.
inline bool setBlockingMode(SOCKET socket, bool blocking) {
  // FIONBIO is a bit pattern built in an unsigned long with its top bit set;
  // ioctlsocket takes the command as a long and reads the same bits back.
  constexpr long command = static_cast<long>(FIONBIO);
  u_long nonBlocking = blocking ? 0 : 1;
  return ::ioctlsocket(socket, command, &nonBlocking) == 0;
}

/// The time-out in microseconds as select's time limit.
inline timeval toTimeval(std::uint32_t timeout) {
  timeval limit;
  limit.tv_sec = static_cast<long>(timeout / 1000000);
  limit.tv_usec = static_cast<long>(timeout % 1000000);
  return limit;
}

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
