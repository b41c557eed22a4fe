// The system calls behind the portable socket operations, one backend per
// system (posix/, win32/). The portable code in Sockets.cpp turns their answers
// into the library's exceptions; the backends handle interrupted calls and the
// system's own limits, so every answer here is final.
#pragma once

#include <orvan/network/socket/Sockets.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// The host's first IPv4 address in network byte order, for a name or a dotted
/// address alike; false when it has none.
bool resolveIPv4(const std::string& host, std::uint32_t& address);

/// How a connect call on a non-blocking socket answered.
enum class ConnectStart { connected, pending, failed };

/// Starts connecting the non-blocking socket to `address` (network byte order)
/// and `port`.
ConnectStart beginConnect(SocketHandle& handle, std::uint32_t address, std::uint16_t port);

/// Waits at most `timeout` microseconds for a pending connect to finish; true
/// when it finished without error.
bool awaitConnect(SocketHandle& handle, std::uint32_t timeout);

/// Waits at most `timeout` microseconds for the socket to become readable:
/// 1 readable (data, a close or an error waits), 0 not in time, -1 the wait
/// failed.
int awaitReadable(SocketHandle& handle, std::uint32_t timeout);

/// One receive: the count (> 0), 0 for a closed connection, -1 for a failure.
/// `fromAddress` receives with recvfrom and drops the sender's address.
std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress);

/// One send: the count (>= 0) or -1 for a failure.
std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
