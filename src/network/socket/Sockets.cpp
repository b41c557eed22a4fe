#include <orvan/network/socket/Sockets.h>

#include <orvan/diagnostics/Exception.h>

#include "SocketBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

bool socketConnect(SocketHandle& handle, const std::string& host, std::uint16_t port,
                   std::uint32_t timeout) {
  std::uint32_t address = 0;
  if (!backend::resolveIPv4(host, address))
    ORVAN_THROW(ExceptionSystem, "Unable to bind socket on %s:%d",
                "Orvan::Core::Portable::socketConnect", host.c_str(), static_cast<int>(port));

  // The connect must not block beyond the time-out, so it runs non-blocking
  // and the wait for its outcome carries the limit.
  const bool switched = handle.isBlocking;
  if (switched) setSocketBlockingMode(handle, false);

  bool succeeded = false;
  switch (backend::beginConnect(handle, address, port)) {
    case backend::ConnectStart::connected:
      succeeded = true;
      break;
    case backend::ConnectStart::pending:
      succeeded = backend::awaitConnect(handle, timeout);
      break;
    case backend::ConnectStart::failed:
      // Refused at once (or unreachable): waiting would only see a socket that
      // no longer has an error to report.
      break;
  }

  if (switched) setSocketBlockingMode(handle, true);
  return succeeded;
}

namespace {

/// The count of a receive: 0 bytes from a readable socket means that the peer
/// closed the connection, a negative count a failure.
std::uint32_t receivedCount(std::int64_t count) {
  if (count == 0)
    ORVAN_THROW(ExceptionConnectionClosed, "Connection closed",
                "Orvan::Core::Portable::socketReceive");
  if (count < 0)
    ORVAN_THROW(ExceptionSystem, "Error while receiving data on socket",
                "Orvan::Core::Portable::socketReceive");
  return static_cast<std::uint32_t>(count);
}

}  // namespace

std::uint32_t socketReceive(SocketHandle& handle, void* buffer, std::uint32_t size) {
  if (size == 0) return 0;
  return receivedCount(backend::receive(handle, buffer, size, false));
}

std::uint32_t socketReceive(SocketHandle& handle, void* buffer, std::uint32_t size,
                            std::uint32_t timeout) {
  // An empty receive of a readable socket would answer 0, which reads as a
  // closed connection: answer it without the system.
  if (size == 0) return 0;
  const int ready = backend::awaitReadable(handle, timeout);
  if (ready < 0)
    ORVAN_THROW(ExceptionSystem, "Error while receiving data on socket",
                "Orvan::Core::Portable::socketReceive");
  if (ready == 0) return 0;
  return receivedCount(backend::receive(handle, buffer, size, true));
}

std::uint32_t socketSend(SocketHandle& handle, const void* data, std::uint32_t size) {
  const std::int64_t count = backend::send(handle, data, size);
  if (count < 0)
    ORVAN_THROW(ExceptionSystem, "Error while sending data on socket",
                "Orvan::Core::Portable::socketSend");
  return static_cast<std::uint32_t>(count);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
