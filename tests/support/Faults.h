// Faults of standard output and of a connection's far end, made by a test in
// its own process: standard output closed, on a full device, or on a pipe that
// nobody drains for a while; and a raw loopback peer that can do what the
// library's sockets never do, such as resetting the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace Orvan {
namespace Testing {

/// Points standard output (the descriptor and the C stream) at a fault from
/// construction until `finish`, which restores it. For the pipe kinds the
/// process ignores SIGPIPE from construction on. On Windows `available`
/// answers false and the test skips.
class StdoutFault {
 public:
  enum class Kind {
    Closed,        ///< the descriptor is closed
    Full,          ///< /dev/full: every write fails with ENOSPC
    BrokenPipe,    ///< a pipe whose reading end is closed: EPIPE
    UndrainedPipe  ///< a pipe that nobody reads until `startDraining`
  };
  explicit StdoutFault(Kind kind);
  ~StdoutFault();
  StdoutFault(const StdoutFault&) = delete;
  StdoutFault& operator=(const StdoutFault&) = delete;

  bool available() const { return active; }
  /// For an undrained pipe: a thread starts reading it, to its end.
  void startDraining();
  /// For the pipe kinds: how many bytes the pipe holds before a write blocks;
  /// 0 otherwise.
  std::size_t pipeCapacity() const;
  /// Restores standard output; for an undrained pipe, answers all that was
  /// read from it (the pipe ends when standard output is restored).
  std::string finish();

 private:
  bool active = false;
  int savedDescriptor = -1;
  int readEnd = -1;
  std::thread drainer;
  std::string drained;
};

/// One end of a loopback connection, on raw system sockets: it listens on
/// 127.0.0.1 from construction and accepts one client.
class RawPeer {
 public:
  /// Listens on a free port; `receiveBuffer` above 0 sets SO_RCVBUF of the
  /// accepted connection (before it is accepted), so that it fills soon.
  explicit RawPeer(int receiveBuffer = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  std::uint16_t port() const { return listeningPort; }
  /// Waits at most 30 s for one client; answers whether one came.
  bool accept();
  /// Sends all of `bytes`; answers whether it could.
  bool send(const std::string& bytes);
  /// Closes the connection abortively (SO_LINGER with a zero time-out): the
  /// client sees a reset, not an orderly end.
  void reset();
  /// Closes the connection normally.
  void close();

 private:
  std::intptr_t listener = -1;
  std::intptr_t connection = -1;
  std::uint16_t listeningPort = 0;
};

}  // namespace Testing
}  // namespace Orvan
