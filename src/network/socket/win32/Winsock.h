// Gateway of the Win32 socket backend: the one header that brings in Winsock
// (winsock2.h before windows.h, which would otherwise pull in the old winsock.h)
// and the helpers that its sources share.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>

#include <orvan/network/socket/Sockets.h>

namespace Orvan {
namespace Core {
namespace Portable {
namespace win32 {

static_assert(sizeof(SOCKET) == sizeof(std::uintptr_t), "SOCKET is not pointer-sized");
static_assert(static_cast<std::uintptr_t>(INVALID_SOCKET) == invalidSocket,
              "INVALID_SOCKET does not map to the invalid handle");

inline SOCKET native(const SocketHandle& handle) { return static_cast<SOCKET>(handle.socket); }

/// Winsock counts bytes in an int: a larger request asks for what fits.
inline int clampSize(std::uint32_t size) {
  return size > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

/// The time-out in microseconds as select's time limit.
inline timeval toTimeval(std::uint32_t timeout) {
  timeval limit;
  limit.tv_sec = static_cast<long>(timeout / 1000000);
  limit.tv_usec = static_cast<long>(timeout % 1000000);
  return limit;
}

/// The system message table's text for an error code, unchanged (line break
/// included); empty when the table has none.
inline std::string systemMessage(DWORD error) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer),
      0, nullptr);
  std::string text;
  if (length > 0 && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  return text;
}

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
