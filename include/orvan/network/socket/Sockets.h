/// @file
/// TCP sockets of the platform layer.
///
/// These operations create, configure, connect and close IPv4 TCP sockets and
/// move bytes over them; every failure becomes an exception, while the ordinary
/// outcomes of a network (a refused or timed-out connect, nothing received in
/// time) are answers. `Socket` and `TCPSocket` are the classes that the rest of
/// the library uses; `TCPListener` is built on the listening operations at the
/// end of this file.
///
/// A SocketHandle owns nothing by itself: whoever calls initSocket must call
/// closeSocket. Time-outs are in microseconds.
///
/// Threads: the operations take no lock; one socket is used by one thread at a
/// time, different sockets by any threads at once. initializeNetworkAPI may be
/// called from any thread.
#pragma once

#include <orvan/Export.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// The system socket kept as a pointer-sized number: a descriptor on POSIX, a
/// SOCKET on Windows. Both systems' "no socket" value is all bits set.
constexpr std::uintptr_t invalidSocket = ~std::uintptr_t{0};

/// A system socket and the mode it is in.
struct ORVAN_API SocketHandle {
  /// The system socket; `invalidSocket` while there is none.
  std::uintptr_t socket = invalidSocket;
  /// True after initSocket: every socket starts blocking.
  bool isBlocking = false;

  /// Whether the handle holds a system socket.
  bool isValid() const { return socket != invalidSocket; }
};

/// Starts the system's network layer once per process, before any socket is
/// created. Throws Exception (the root class) "Unable to initialize Winsock
/// API" when the system refuses.
/// @note On POSIX there is nothing to start and the call always succeeds.
ORVAN_API void initializeNetworkAPI();

/// Creates a blocking IPv4 TCP socket into `handle`. Throws ExceptionSystem
/// "Unable to create a socket" when the system refuses; `handle` is then left
/// invalid.
ORVAN_API void initSocket(SocketHandle& handle);

/// Closes the socket and leaves `handle` invalid, so that the number, which
/// the system may hand to another socket at once, is never closed twice. Does
/// nothing for an invalid handle; the system's answer is ignored.
ORVAN_API void closeSocket(SocketHandle& handle);

/// Puts the socket into blocking or non-blocking mode; does nothing when
/// `isBlocking` already says so. Throws ExceptionSystem whose message is the
/// system's own text for the error, leaving `isBlocking` unchanged.
ORVAN_API void setSocketBlockingMode(SocketHandle& handle, bool blocking);

/// Connects to `host` (a name or a dotted IPv4 address) at `port`, waiting at
/// most `timeout` microseconds. Answers false when the connection is refused
/// or does not complete in time. Throws ExceptionSystem "Unable to bind socket
/// on %s:%d" with the host and the port when the host has no IPv4 address.
/// The socket is blocking again afterwards if it was before.
/// @note After a false answer an attempt may still be under way on the socket:
/// close it rather than connect it again (Socket::connect does so).
ORVAN_API bool socketConnect(SocketHandle& handle, const std::string& host, std::uint16_t port,
                             std::uint32_t timeout);

/// Receives at most `size` bytes, waiting until some arrive; answers their
/// count, never 0 for a size above 0. A size of 0 answers 0 without touching
/// the socket. Throws ExceptionConnectionClosed "Connection closed" when the
/// peer has closed the connection, ExceptionSystem "Error while receiving data
/// on socket" for any other failure.
ORVAN_API std::uint32_t socketReceive(SocketHandle& handle, void* buffer, std::uint32_t size);

/// As above, but waits at most `timeout` microseconds for the socket to become
/// readable and answers 0 when nothing arrived in that time. A failed wait is
/// reported as a failed receive.
ORVAN_API std::uint32_t socketReceive(SocketHandle& handle, void* buffer, std::uint32_t size,
                                      std::uint32_t timeout);

/// Sends up to `size` bytes with one system call and answers how many went;
/// the count can be smaller than `size`. Throws ExceptionSystem "Error while
/// sending data on socket" on failure, a peer that has gone away included. A
/// short count can also mean that the peer has gone while the bytes were sent:
/// the next send throws.
/// @note On POSIX a send to a closed peer raises no SIGPIPE.
ORVAN_API std::uint32_t socketSend(SocketHandle& handle, const void* data, std::uint32_t size);

/// Binds the socket to `address` (a name or a dotted IPv4 address) and `port`
/// (0 lets the system pick a free port) and makes it listen. Throws
/// ExceptionSystem "Unable to listen on %s:%d" with the address and the port.
ORVAN_API void socketListen(SocketHandle& handle, const std::string& address, std::uint16_t port);

/// The local port that the socket is bound to. Throws ExceptionSystem "Unable
/// to read the socket's port".
ORVAN_API std::uint16_t getSocketPort(const SocketHandle& handle);

/// Waits at most `timeout` microseconds for a connection on the listening
/// socket; answers false when none came, true with the connected, blocking
/// socket in `accepted` otherwise. Throws ExceptionSystem "Error while
/// accepting a connection on socket".
ORVAN_API bool socketAccept(SocketHandle& listener, SocketHandle& accepted, std::uint32_t timeout);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
