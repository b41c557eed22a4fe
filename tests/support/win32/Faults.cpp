/*
 * Builds the loopback TCP peer on Winsock, while the standard output faults do nothing here. The
 * constructor listens, accept stores the connection, and send, reset and close work on it. Handles
 * are kept as std::intptr_t with -1 for none. Winsock must already be started when a RawPeer is
 * made, as the constructor opens a socket at once.
 */
#include "support/win32/Windows.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include "support/Faults.h"

namespace Orvan {
namespace Testing {

// Standard output faults are made on POSIX only: `available` stays false.
StdoutFault::StdoutFault(Kind) {}
void StdoutFault::startDraining() {}
std::size_t StdoutFault::pipeCapacity() const { return 0; }
// Nothing is ever drained here, so this returns an empty string.
std::string StdoutFault::finish() { return drained; }
StdoutFault::~StdoutFault() = default;

namespace {
SOCKET raw(std::intptr_t value) { return static_cast<SOCKET>(value); }
}  // namespace

RawPeer::RawPeer(int receiveBuffer) {
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(socket, INVALID_SOCKET);
  if (socket == INVALID_SOCKET) return;
  listener = static_cast<std::intptr_t>(socket);
  // Set on the listener before it listens, because accepted connections inherit the size. A small
  // buffer makes a sender stall sooner when the peer does not read.
  if (receiveBuffer > 0)
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                 sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The system picks a free port, and getsockname reads it back, so parallel tests do not collide.
  address.sin_port = 0;
  EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(socket, 1), 0);
  int length = sizeof address;
  EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
  listeningPort = ntohs(address.sin_port);
}

RawPeer::~RawPeer() {
  close();
  if (listener != -1) ::closesocket(raw(listener));
}

bool RawPeer::accept() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(raw(listener), &readable);
  timeval limit{30, 0};
  // Winsock ignores the first argument. The result is 1 when a client waits and 0 after 30 seconds
  // without one.
  if (::select(0, &readable, nullptr, nullptr, &limit) != 1) return false;
  const SOCKET accepted = ::accept(raw(listener), nullptr, nullptr);
  if (accepted == INVALID_SOCKET) return false;
  connection = static_cast<std::intptr_t>(accepted);
  return true;
}

bool RawPeer::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int count =
        ::send(raw(connection), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    // send may take just part of the bytes, so the loop goes on from the count it reports.
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

void RawPeer::reset() {
  if (connection == -1) return;
  // A linger time of zero turns the close into a hard reset that discards unsent data.
  linger abortive{1, 0};
  ::setsockopt(raw(connection), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
               sizeof abortive);
  close();
}

void RawPeer::close() {
  if (connection == -1) return;
  ::closesocket(raw(connection));
  // Lets the destructor call close again after a reset without closing the handle twice.
  connection = -1;
}

}  // namespace Testing
}  // namespace Orvan
