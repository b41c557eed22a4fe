#include <orvan/network/socket/Sockets.h>

#include "../SocketBackend.h"
#include "PosixSockets.h"

#include "../BsdSockets.inc"

namespace Orvan {
namespace Core {
namespace Portable {

static_assert(static_cast<std::uintptr_t>(-1) == invalidSocket,
              "a failed socket() does not map to the invalid handle");

namespace backend {

bool startNetwork() {
  // BSD sockets need no start-up. SIGPIPE is not touched either: every send
  // asks the system not to raise it.
  return true;
}

std::uintptr_t openSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  return fd < 0 ? invalidSocket : static_cast<std::uintptr_t>(fd);
}

void releaseSocket(std::uintptr_t socket) {
  // Not retried after EINTR: the descriptor is released whatever close answers.
  ::close(static_cast<int>(socket));
}

bool setBlocking(SocketHandle& handle, bool blocking, std::string& error) {
  const int fd = nativeSocket(handle);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 &&
      ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0)
    return true;
  error = posix::errorText(errno);
  return false;
}

ConnectStart beginConnect(SocketHandle& handle, std::uint32_t address, std::uint16_t port) {
  const sockaddr_in remote = ipv4SocketAddress(address, port);
  if (::connect(nativeSocket(handle), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) ==
      0)
    return ConnectStart::connected;
  // An interrupted connect goes on in the background, like a pending one.
  if (errno == EINPROGRESS || errno == EINTR) return ConnectStart::pending;
  return ConnectStart::failed;
}

bool awaitConnect(SocketHandle& handle, std::uint32_t timeout) {
  short revents = 0;
  if (posix::pollFor(nativeSocket(handle), POLLOUT, timeout, revents) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(nativeSocket(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
  return error == 0 && (revents & POLLOUT) != 0;
}

int awaitReadable(SocketHandle& handle, std::uint32_t timeout) {
  short revents = 0;
  return posix::pollFor(nativeSocket(handle), POLLIN, timeout, revents);
}

bool acceptConnection(SocketHandle& listener, SocketHandle& accepted) {
  for (;;) {
    const int fd = ::accept(nativeSocket(listener), nullptr, nullptr);
    if (fd >= 0) {
      // The accepted socket does not inherit the listener's file status flags
      // on Linux; it is blocking.
      accepted.socket = static_cast<std::uintptr_t>(fd);
      accepted.isBlocking = true;
      return true;
    }
    if (errno != EINTR) return false;
  }
}

std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress) {
  for (;;) {
    ssize_t count;
    if (fromAddress) {
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      count = ::recvfrom(nativeSocket(handle), buffer, size, 0,
                         reinterpret_cast<sockaddr*>(&sender), &length);
    } else {
      count = ::recv(nativeSocket(handle), buffer, size, 0);
    }
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size) {
  for (;;) {
    // MSG_NOSIGNAL: a peer that has gone away is reported as EPIPE instead of
    // a SIGPIPE that would end the host process.
    const ssize_t count = ::send(nativeSocket(handle), data, size, MSG_NOSIGNAL);
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
