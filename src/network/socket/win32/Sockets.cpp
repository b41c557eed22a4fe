/*
 * Carries out the backend's socket operations with Winsock calls and turns their results into the
 * handles, flags and counts that the backend interface uses. startNetwork has to succeed first,
 * because Winsock refuses other calls before WSAStartup. A connect with a time limit needs a
 * non-blocking socket: beginConnect starts it, and awaitConnect finishes it when the answer is
 * pending. Failures are return values, and only setBlocking adds a message text.
 */
#include <orvan/network/socket/Sockets.h>

#include "../SocketBackend.h"
#include "Winsock.h"

#include "../BsdSockets.inc"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

bool startNetwork() {
  WSADATA data;
  // WSAStartup returns its error code directly; WSAGetLastError cannot be used until it has
  // succeeded.
  return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

std::uintptr_t openSocket() {
  // INVALID_SOCKET is the invalid handle (see Winsock.h).
  return static_cast<std::uintptr_t>(::socket(AF_INET, SOCK_STREAM, 0));
}

void releaseSocket(std::uintptr_t socket) { ::closesocket(static_cast<SOCKET>(socket)); }

bool setBlocking(SocketHandle& handle, bool blocking, std::string& error) {
  if (win32::setBlockingMode(nativeSocket(handle), blocking)) return true;
  // The error code is per thread and a later Winsock call may replace it, so it is fetched right
  // after the failure.
  error = win32::systemMessage(static_cast<DWORD>(WSAGetLastError()));
  return false;
}

ConnectStart beginConnect(SocketHandle& handle, std::uint32_t address, std::uint16_t port) {
  const sockaddr_in remote = ipv4SocketAddress(address, port);
  if (::connect(nativeSocket(handle), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) ==
      0)
    return ConnectStart::connected;
  // WSAEWOULDBLOCK is the normal answer of a non-blocking socket: the connect goes on and
  // awaitConnect tells how it ended.
  return WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::pending : ConnectStart::failed;
}

bool awaitConnect(SocketHandle& handle, std::uint32_t timeout) {
  // Windows reports a refused connect in the exception set, not the write set:
  // watching both answers a refusal at once instead of after the time-out.
  const SOCKET s = nativeSocket(handle);
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  // A time-out of 2500000 microseconds becomes 2 seconds and 500000 microseconds.
  timeval limit = win32::toTimeval(timeout);
  // Winsock ignores the first argument. A result of 0 is the time-out, which counts as not
  // connected, just like an error.
  if (::select(0, nullptr, &writable, &failed, &limit) <= 0) return false;
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
    return false;
  return error == 0 && FD_ISSET(s, &writable) && !FD_ISSET(s, &failed);
}

int awaitReadable(SocketHandle& handle, std::uint32_t timeout) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(nativeSocket(handle), &readable);
  timeval limit = win32::toTimeval(timeout);
  // Also reports a listener with a waiting connection, and a stream that the peer has closed.
  const int ready = ::select(0, &readable, nullptr, nullptr, &limit);
  return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
}

// Makes a single attempt and writes to accepted only on success, so a failure leaves the caller's
// handle as it was.
bool acceptConnection(SocketHandle& listener, SocketHandle& accepted) {
  const SOCKET s = ::accept(nativeSocket(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return false;
  // An accepted socket takes the listener's mode; make sure it blocks.
  win32::setBlockingMode(s, true);
  accepted.socket = static_cast<std::uintptr_t>(s);
  accepted.isBlocking = true;
  return true;
}

std::int64_t receive(SocketHandle& handle, void* buffer, std::uint32_t size, bool fromAddress) {
  char* bytes = static_cast<char*>(buffer);
  int count;
  if (fromAddress) {
    // Winsock fills in the sender's address, but it is dropped here: the caller gets only the data
    // and its length.
    sockaddr_in sender{};
    int length = sizeof sender;
    count = ::recvfrom(nativeSocket(handle), bytes, win32::clampSize(size), 0,
                       reinterpret_cast<sockaddr*>(&sender), &length);
  } else {
    count = ::recv(nativeSocket(handle), bytes, win32::clampSize(size), 0);
  }
  // A count below the requested size is normal, and 0 on a stream means that the peer has closed
  // its side.
  return count < 0 ? -1 : count;
}

std::int64_t send(SocketHandle& handle, const void* data, std::uint32_t size) {
  // May take fewer bytes than asked, also because of the clamp, so the caller has to go by the
  // returned count.
  const int count =
      ::send(nativeSocket(handle), static_cast<const char*>(data), win32::clampSize(size), 0);
  return count < 0 ? -1 : count;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
