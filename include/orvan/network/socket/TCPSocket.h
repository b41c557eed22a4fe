/// @file
/// The concrete TCP connection: a Socket under the name that hosts create.
///
/// Threads: as for every Socket, one TCPSocket is used by one thread at a time;
/// different TCPSockets by any threads at once.
#pragma once

#include <orvan/Export.h>
#include <orvan/network/socket/Socket.h>

namespace Orvan {
namespace Core {

/// A TCP client connection: a Socket, fresh and not connected.
class ORVAN_API TCPSocket : public Socket {
 public:
  /// A fresh, unconnected, blocking socket. Throws "Unable to create a socket".
  TCPSocket();
  /// Closes the socket.
  ~TCPSocket() override;
};

}  // namespace Core
}  // namespace Orvan
