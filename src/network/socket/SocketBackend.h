// What each socket backend (posix/, win32/) provides: everything that the
// portable code in Sockets.cpp builds the public socket operations from. The
// portable code decides and throws the library's exceptions; a backend makes
// the system calls, handles interrupted calls and the system's own limits, so
// every answer here is final, and throws nothing.
//
// The BSD-socket calls that both systems share (name resolution, binding and
// listening, the local port, the IPv4 address structure) are written once, in
// BsdSockets.inc, which each backend compiles after its gateway header.
#pragma once

#include <orvan/network/socket/Sockets.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Starts the system's network layer; false when the system refuses.
bool startNetwork();

/// A new blocking IPv4 TCP socket, or invalidSocket when the system refuses.
std::uintptr_t openSocket();

/// Releases the (valid) socket; the system's answer is ignored.
void releaseSocket(std::uintptr_t socket);

/// Puts the socket into blocking or non-blocking mode; false with the system's
/// text for the error in `error` when it refuses.
bool setBlocking(SocketHandle& handle, bool blocking, std::string& error);

/// The host's first IPv4 address in network byte order, for a name or a dotted
/// address alike; false when it has none. (BsdSockets.inc)
bool resolveIPv4(const std::string& host, std::uint32_t& address);

/// Binds the socket to `address` (network byte order) and `port` and makes it
/// listen; false when either call fails. (BsdSockets.inc)
bool bindAndListen(SocketHandle& handle, std::uint32_t address, std::uint16_t port);

/// The IPv4 port the socket is bound to; false when the system does not say or
/// the socket is not an IPv4 one. (BsdSockets.inc)
bool localPort(const SocketHandle& handle, std::uint16_t& port);

/// How a connect call on a non-blocking socket answered.
enum class ConnectStart { connected, pending, failed };

/// Starts connecting the non-blocking socket to `address` (network byte order)
/// and `port`.
ConnectStart beginConnect(SocketHandle& handle, std::uint32_t address, std::uint16_t port);

/// Waits at most `timeout` microseconds for a pending connect to finish; true
/// when it finished without error.
bool awaitConnect(SocketHandle& handle, std::uint32_t timeout);

/// Waits at most `timeout` microseconds for the socket to become readable (for
/// a listening socket: to have a connection waiting): 1 readable (data, a
/// close or an error waits), 0 not in time, -1 the wait failed. A time-out
/// below the system's unit of waiting is rounded up, never down to no wait.
int awaitReadable(SocketHandle& handle, std::uint32_t timeout);

/// Accepts a waiting connection into `accepted`, made blocking; false when the
/// system refuses.
bool acceptConnection(SocketHandle& listener, SocketHandle& accepted);

/// One receive: the count (> 0), 0 for a closed connection, -1 for a failure.
/// `fromAddress` receives with recvfrom and drops the sender's address.
std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress);

/// One send: the count (>= 0) or -1 for a failure. A peer that has gone away
/// is a failure, never a signal that ends the process.
std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
