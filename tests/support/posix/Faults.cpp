/*
 * Makes standard output fail in a chosen way, and plays a bare TCP peer on the loopback interface.
 * StdoutFault puts a faulty target in place of descriptor 1 and keeps a duplicate of the real one,
 * which finish puts back; the destructor calls finish too. RawPeer listens from construction on,
 * and accept has to succeed before send has a connection to write to.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/Faults.h"

namespace Orvan {
namespace Testing {

StdoutFault::StdoutFault(Kind kind) {
  // Text buffered so far belongs to the real output, so it leaves before the descriptor changes.
  std::fflush(stdout);
  savedDescriptor = ::dup(STDOUT_FILENO);
  if (savedDescriptor < 0) return;
  int target = -1;
  switch (kind) {
    case Kind::Closed:
      break;
    case Kind::Full:
      target = ::open("/dev/full", O_WRONLY);
      // Standard output is still untouched here, and active stays false.
      if (target < 0) return;
      break;
    case Kind::BrokenPipe:
    case Kind::UndrainedPipe: {
      ::signal(SIGPIPE, SIG_IGN);
      int ends[2];
      if (::pipe(ends) != 0) return;
      target = ends[1];
      // Without a reader a write fails with EPIPE, as SIGPIPE is ignored; with an idle reader a
      // write blocks once the pipe is full.
      if (kind == Kind::BrokenPipe)
        ::close(ends[0]);
      else
        readEnd = ends[0];
      break;
    }
  }
  // Closed leaves target at -1, so descriptor 1 is closed instead of replaced.
  if (target >= 0) {
    ::dup2(target, STDOUT_FILENO);
    ::close(target);
  } else {
    ::close(STDOUT_FILENO);
  }
  active = true;
}

void StdoutFault::startDraining() {
  // Does nothing without a pipe to read or when the drainer already runs.
  if (readEnd < 0 || drainer.joinable()) return;
  drainer = std::thread([this] {
    char buffer[4096];
    for (;;) {
      // The thread appends to drained without a lock, so the string may be read after finish has
      // joined it.
      const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
      if (count > 0)
        drained.append(buffer, static_cast<std::size_t>(count));
      else if (count == 0 || errno != EINTR)
        return;
    }
  });
}

std::size_t StdoutFault::pipeCapacity() const {
  if (readEnd < 0) return 0;
  const int size = ::fcntl(readEnd, F_GETPIPE_SZ);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::string StdoutFault::finish() {
  if (savedDescriptor < 0) return drained;
  std::fflush(stdout);
  // A write that failed during the fault leaves the stream's error flag set, which would outlast
  // the restored descriptor.
  std::clearerr(stdout);
  ::dup2(savedDescriptor, STDOUT_FILENO);
  ::close(savedDescriptor);
  savedDescriptor = -1;
  // The last writing end of the pipe is gone: the drainer meets the end.
  if (readEnd >= 0 && !drainer.joinable()) startDraining();
  // Joined before readEnd is closed, because the drainer still reads from it.
  if (drainer.joinable()) drainer.join();
  if (readEnd >= 0) ::close(readEnd);
  readEnd = -1;
  return drained;
}

StdoutFault::~StdoutFault() { finish(); }

RawPeer::RawPeer(int receiveBuffer) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(socket, 0);
  if (socket < 0) return;
  listener = socket;
  if (receiveBuffer > 0)  // inherited by the accepted connection
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reports below.
  address.sin_port = 0;
  EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(socket, 1), 0);
  socklen_t length = sizeof address;
  EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
  listeningPort = ntohs(address.sin_port);
}

RawPeer::~RawPeer() {
  close();
  if (listener >= 0) ::close(static_cast<int>(listener));
}

bool RawPeer::accept() {
  pollfd waiting{static_cast<int>(listener), POLLIN, 0};
  // Waits at most 30 seconds, so a client that never connects gives false instead of a hang.
  if (::poll(&waiting, 1, 30000) != 1) return false;
  connection = ::accept(static_cast<int>(listener), nullptr, nullptr);
  return connection >= 0;
}

bool RawPeer::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
    // the test program.
    const ssize_t count = ::send(static_cast<int>(connection), bytes.data() + sent,
                                 bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

void RawPeer::reset() {
  if (connection < 0) return;
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of an orderly
  // end.
  linger abortive{1, 0};
  ::setsockopt(static_cast<int>(connection), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  close();
}

void RawPeer::close() {
  if (connection < 0) return;
  ::close(static_cast<int>(connection));
  connection = -1;
}

}  // namespace Testing
}  // namespace Orvan
