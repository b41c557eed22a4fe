/// @file
/// A TCP client connection as a byte stream.
///
/// Socket is an IReadWriter over one system socket that it owns from
/// construction to destruction: anything that reads or writes a stream (the
/// binary serializer, for one) works over a connection. A Socket is either not
/// connected or connected. `connect` moves it to connected when it succeeds; an
/// orderly close seen by `read` or `receive`, a failed `write`, `reset` and the
/// destructor move it back. The socket is blocking at all times outside
/// `connect`.
///
/// Failures: `read` and `receive` throw ExceptionConnectionClosed "Connection
/// closed" when the peer has closed (and the Socket is then not connected) and
/// ExceptionSystem for other failures (leaving the state as it was). A failed
/// `write` is thrown as class Exception whose type still names the class raised
/// below; catch Exception to catch it.
///
/// Threads: one Socket is used by one thread at a time; different Sockets by
/// any threads at once.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/ReadWriter.h>
#include <orvan/network/socket/Sockets.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

/// A TCP connection as a stream: connect, then read and write whole values.
class ORVAN_API Socket : public IReadWriter {
 public:
  /// A fresh, unconnected, blocking socket. Throws "Unable to create a socket".
  Socket();
  /// Takes over a socket that is already connected, such as one accepted by
  /// TCPListener; the Socket starts connected and closes it when destroyed.
  explicit Socket(const Portable::SocketHandle& connectedHandle);
  /// Closes the socket.
  ~Socket() override;

  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  /// Connects to `host` at `port`, waiting at most `timeout` microseconds, and
  /// answers whether it succeeded. Throws ExceptionSystem "Socket already
  /// connected" while connected, and "Unable to bind socket on %s:%d" for a
  /// host without an IPv4 address. When the answer is false the socket is
  /// replaced by a fresh one, as `reset` does, so that an attempt still under
  /// way cannot complete later for a different `connect`.
  [[nodiscard]] bool connect(const std::string& host, std::uint16_t port, std::uint32_t timeout);

  /// Whether the socket is connected (see the header comment for the moves).
  bool isConnected() const { return connected; }

  /// Closes the socket and opens a fresh, unconnected, blocking one. If the new
  /// socket cannot be created the exception passes and the Socket holds no
  /// socket until the next successful `reset`.
  void reset();

  /// Receives exactly `size` bytes, waiting as long as it takes; returns `size`.
  std::uint32_t read(void* data, std::uint32_t size) override;

  /// Always false: a connection has no end of stream; a closed one throws.
  bool eof() override;

  /// One receive of at most `size` bytes, waiting at most `timeout`
  /// microseconds; 0 means that nothing arrived in time.
  virtual std::uint32_t receive(void* data, std::uint32_t size, std::uint32_t timeout);

  /// One send of at most `size` bytes; returns the count sent, which can be
  /// smaller than `size`. A short count is not a failure and leaves the Socket
  /// connected, but it can mean that the peer has gone: the system took what
  /// fitted before it learnt so. The next `write` then tells, by throwing and
  /// leaving the Socket not connected. A caller that needs every byte sent
  /// writes the rest and so learns of a vanished peer.
  std::uint32_t write(const void* data, std::uint32_t size) override;

 private:
  Portable::SocketHandle handle;
  bool connected;
};

}  // namespace Core
}  // namespace Orvan
