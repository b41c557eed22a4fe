#include <orvan/network/socket/Sockets.h>

#include <orvan/diagnostics/Exception.h>

#include "../SocketBackend.h"
#include "PosixSockets.h"

namespace Orvan {
namespace Core {
namespace Portable {

using posix::descriptor;

static_assert(static_cast<std::uintptr_t>(-1) == invalidSocket,
              "a failed socket() does not map to the invalid handle");

void initializeNetworkAPI() {
  // BSD sockets need no start-up. SIGPIPE is not touched either: every send
  // asks the system not to raise it.
}

void initSocket(SocketHandle& handle) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    handle.socket = invalidSocket;
    ORVAN_THROW(ExceptionSystem, "Unable to create a socket", "Orvan::Core::Portable::initSocket");
  }
  handle.socket = static_cast<std::uintptr_t>(fd);
  handle.isBlocking = true;
}

void closeSocket(SocketHandle& handle) {
  if (!handle.isValid()) return;
  // Not retried after EINTR: the descriptor is released whatever close answers.
  ::close(descriptor(handle));
  handle.socket = invalidSocket;
}

void setSocketBlockingMode(SocketHandle& handle, bool blocking) {
  if (handle.isBlocking == blocking) return;
  const int fd = descriptor(handle);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 ||
      ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) < 0) {
    const std::string text = posix::errorText(errno);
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
    if (::bind(descriptor(handle), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::listen(descriptor(handle), SOMAXCONN) == 0)
      return;
  }
  ORVAN_THROW(ExceptionSystem, "Unable to listen on %s:%d", "Orvan::Core::Portable::socketListen",
              address.c_str(), static_cast<int>(port));
}

std::uint16_t getSocketPort(const SocketHandle& handle) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(descriptor(handle), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET)
    ORVAN_THROW(ExceptionSystem, "Unable to read the socket's port",
                "Orvan::Core::Portable::getSocketPort");
  return ntohs(local.sin_port);
}

bool socketAccept(SocketHandle& listener, SocketHandle& accepted, std::uint32_t timeout) {
  short revents = 0;
  const int ready = posix::pollFor(descriptor(listener), POLLIN, timeout, revents);
  if (ready == 0) return false;
  if (ready > 0) {
    for (;;) {
      const int fd = ::accept(descriptor(listener), nullptr, nullptr);
      if (fd >= 0) {
        // The accepted socket does not inherit the listener's file status
        // flags on Linux; it is blocking.
        accepted.socket = static_cast<std::uintptr_t>(fd);
        accepted.isBlocking = true;
        return true;
      }
      if (errno != EINTR) break;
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
  if (::connect(descriptor(handle), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0)
    return ConnectStart::connected;
  // An interrupted connect goes on in the background, like a pending one.
  if (errno == EINPROGRESS || errno == EINTR) return ConnectStart::pending;
  return ConnectStart::failed;
}

bool awaitConnect(SocketHandle& handle, std::uint32_t timeout) {
  short revents = 0;
  if (posix::pollFor(descriptor(handle), POLLOUT, timeout, revents) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(descriptor(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
  return error == 0 && (revents & POLLOUT) != 0;
}

int awaitReadable(SocketHandle& handle, std::uint32_t timeout) {
  short revents = 0;
  return posix::pollFor(descriptor(handle), POLLIN, timeout, revents);
}

std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress) {
  for (;;) {
    ssize_t count;
    if (fromAddress) {
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      count = ::recvfrom(descriptor(handle), buffer, size, 0, reinterpret_cast<sockaddr*>(&sender),
                         &length);
    } else {
      count = ::recv(descriptor(handle), buffer, size, 0);
    }
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size) {
  for (;;) {
    // MSG_NOSIGNAL: a peer that has gone away is reported as EPIPE instead of
    // a SIGPIPE that would end the host process.
    const ssize_t count = ::send(descriptor(handle), data, size, MSG_NOSIGNAL);
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
