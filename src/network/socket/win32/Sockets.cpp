#include <orvan/network/socket/Sockets.h>

#include <orvan/diagnostics/Exception.h>

#include "../SocketBackend.h"
#include "Winsock.h"

namespace Orvan {
namespace Core {
namespace Portable {

using win32::native;

void initializeNetworkAPI() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
    ORVAN_THROW(Exception, "Unable to initialize Winsock API",
                "Orvan::Core::Portable::initializeNetworkAPI");
}

void initSocket(SocketHandle& handle) {
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  handle.socket = static_cast<std::uintptr_t>(s);
  if (s == INVALID_SOCKET)
    ORVAN_THROW(ExceptionSystem, "Unable to create a socket", "Orvan::Core::Portable::initSocket");
  handle.isBlocking = true;
}

void closeSocket(SocketHandle& handle) {
  if (!handle.isValid()) return;
  ::closesocket(native(handle));
  handle.socket = invalidSocket;
}

void setSocketBlockingMode(SocketHandle& handle, bool blocking) {
  if (handle.isBlocking == blocking) return;
  u_long value = blocking ? 0 : 1;
  if (::ioctlsocket(native(handle), FIONBIO, &value) != 0) {
    const std::string text = win32::systemMessage(static_cast<DWORD>(WSAGetLastError()));
    ORVAN_THROW(ExceptionSystem, "%s", "Orvan::Core::Portable::setSocketBlockingMode",
                text.c_str());
  }
  handle.isBlocking = blocking;
}

void socketListen(SocketHandle& handle, const std::string& address, std::uint16_t port) {
  std::uint32_t ip = 0;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  if (backend::resolveIPv4(address, ip)) {
    local.sin_addr.s_addr = ip;
    if (::bind(native(handle), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::listen(native(handle), SOMAXCONN) == 0)
      return;
  }
  ORVAN_THROW(ExceptionSystem, "Unable to listen on %s:%d", "Orvan::Core::Portable::socketListen",
              address.c_str(), static_cast<int>(port));
}

std::uint16_t getSocketPort(const SocketHandle& handle) {
  sockaddr_in local{};
  int length = sizeof local;
  if (::getsockname(native(handle), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET)
    ORVAN_THROW(ExceptionSystem, "Unable to read the socket's port",
                "Orvan::Core::Portable::getSocketPort");
  return ntohs(local.sin_port);
}

bool socketAccept(SocketHandle& listener, SocketHandle& accepted, std::uint32_t timeout) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(native(listener), &readable);
  timeval limit = win32::toTimeval(timeout);
  const int ready = ::select(0, &readable, nullptr, nullptr, &limit);
  if (ready == 0) return false;
  if (ready > 0) {
    const SOCKET s = ::accept(native(listener), nullptr, nullptr);
    if (s != INVALID_SOCKET) {
      // An accepted socket takes the listener's mode; make sure it blocks.
      u_long value = 0;
      ::ioctlsocket(s, FIONBIO, &value);
      accepted.socket = static_cast<std::uintptr_t>(s);
      accepted.isBlocking = true;
      return true;
    }
  }
  ORVAN_THROW(ExceptionSystem, "Error while accepting a connection on socket",
              "Orvan::Core::Portable::socketAccept");
}

namespace backend {

bool resolveIPv4(const std::string& host, std::uint32_t& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || !results) return false;
  bool found = false;
  for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr) {
      address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      found = true;
      break;
    }
  }
  ::freeaddrinfo(results);
  return found;
}

ConnectStart beginConnect(SocketHandle& handle, std::uint32_t address, std::uint16_t port) {
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  remote.sin_addr.s_addr = address;
  if (::connect(native(handle), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0)
    return ConnectStart::connected;
  return WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::pending : ConnectStart::failed;
}

bool awaitConnect(SocketHandle& handle, std::uint32_t timeout) {
  // Windows reports a refused connect in the exception set, not the write set:
  // watching both answers a refusal at once instead of after the time-out.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(native(handle), &writable);
  FD_SET(native(handle), &failed);
  timeval limit = win32::toTimeval(timeout);
  if (::select(0, nullptr, &writable, &failed, &limit) <= 0) return false;
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(native(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &length) != 0)
    return false;
  return error == 0 && FD_ISSET(native(handle), &writable) && !FD_ISSET(native(handle), &failed);
}

int awaitReadable(SocketHandle& handle, std::uint32_t timeout) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(native(handle), &readable);
  timeval limit = win32::toTimeval(timeout);
  const int ready = ::select(0, &readable, nullptr, nullptr, &limit);
  return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
}

std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress) {
  char* bytes = static_cast<char*>(buffer);
  int count;
  if (fromAddress) {
    sockaddr_in sender{};
    int length = sizeof sender;
    count = ::recvfrom(native(handle), bytes, win32::clampSize(size), 0,
                       reinterpret_cast<sockaddr*>(&sender), &length);
  } else {
    count = ::recv(native(handle), bytes, win32::clampSize(size), 0);
  }
  return count < 0 ? -1 : count;
}

std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size) {
  const int count =
      ::send(native(handle), static_cast<const char*>(data), win32::clampSize(size), 0);
  return count < 0 ? -1 : count;
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
