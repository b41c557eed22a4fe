#include <orvan/network/socket/Sockets.h>

#include <orvan/diagnostics/Exception.h>

#include "SocketBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void initializeNetworkAPI() {
  if (!backend::startNetwork())
    ORVAN_THROW(Exception, "Unable to initialize Winsock API",
                "Orvan::Core::Portable::initializeNetworkAPI");
}

void initSocket(SocketHandle& handle) {
  handle.socket = backend::openSocket();
  if (!handle.isValid())
    ORVAN_THROW(ExceptionSystem, "Unable to create a socket", "Orvan::Core::Portable::initSocket");
  handle.isBlocking = true;
}

void closeSocket(SocketHandle& handle) {
  if (!handle.isValid()) return;
  backend::releaseSocket(handle.socket);
  handle.socket = invalidSocket;
}

void setSocketBlockingMode(SocketHandle& handle, bool blocking) {
  if (handle.isBlocking == blocking) return;
  std::string error;
  if (!backend::setBlocking(handle, blocking, error))
    ORVAN_THROW(ExceptionSystem, "%s", "Orvan::Core::Portable::setSocketBlockingMode",
                error.c_str());
  handle.isBlocking = blocking;
}

void socketListen(SocketHandle& handle, const std::string& address, std::uint16_t port) {
  std::uint32_t ip = 0;
  if (!backend::resolveIPv4(address, ip) || !backend::bindAndListen(handle, ip, port))
    ORVAN_THROW(ExceptionSystem, "Unable to listen on %s:%d", "Orvan::Core::Portable::socketListen",
                address.c_str(), static_cast<int>(port));
}

std::uint16_t getSocketPort(const SocketHandle& handle) {
  std::uint16_t port = 0;
  if (!backend::localPort(handle, port))
    ORVAN_THROW(ExceptionSystem, "Unable to read the socket's port",
                "Orvan::Core::Portable::getSocketPort");
  return port;
}

bool socketAccept(SocketHandle& listener, SocketHandle& accepted, std::uint32_t timeout) {
  const int ready = backend::awaitReadable(listener, timeout);
  if (ready == 0) return false;
  if (ready > 0 && backend::acceptConnection(listener, accepted)) return true;
  ORVAN_THROW(ExceptionSystem, "Error while accepting a connection on socket",
              "Orvan::Core::Portable::socketAccept");
}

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
