/// @file
/// A listening TCP socket that hands out connected Sockets.
///
/// TCPListener binds to an IPv4 address and a port (by default the loopback
/// address and a port that the system picks), listens from construction to
/// destruction, and accepts connections with a bounded wait. It lets the
/// library's own tests and the demo host run a peer without system headers.
///
/// Threads: one thread at a time uses a listener; the Sockets it hands out are
/// independent of it, may outlive it and may be used on other threads.
#pragma once

#include <orvan/Export.h>
#include <orvan/network/socket/Socket.h>
#include <orvan/network/socket/Sockets.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Orvan {
namespace Core {

/// A listening IPv4 TCP socket: accepts connections as Sockets.
class ORVAN_API TCPListener {
 public:
  /// Listens on `address` (a name or a dotted IPv4 address) and `port`, 0
  /// letting the system pick a free one. Throws ExceptionSystem "Unable to
  /// listen on %s:%d" when the address cannot be bound.
  explicit TCPListener(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  /// Stops listening; connections not yet accepted are refused.
  ~TCPListener();

  TCPListener(const TCPListener&) = delete;
  TCPListener& operator=(const TCPListener&) = delete;

  /// The port that the listener is bound to (the system's pick for port 0).
  std::uint16_t getPort() const { return port; }

  /// Waits at most `timeout` microseconds for a connection; returns it as a
  /// connected Socket, or null when none came in time.
  [[nodiscard]] std::unique_ptr<Socket> accept(std::uint32_t timeout);

 private:
  Portable::SocketHandle handle;
  std::uint16_t port;
};

}  // namespace Core
}  // namespace Orvan
