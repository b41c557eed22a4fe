// Sockets over the loopback address: the library's Socket beside the same
// loops written with the raw system calls. Each benchmark runs an echo peer on
// a thread of its own; an iteration sends one block (64 KiB, or a 16-byte
// message for the round trip) and reads it back, so the byte rate counts both
// directions.
#include <orvan/diagnostics/Exception.h>
#include <orvan/network/socket/Socket.h>
#include <orvan/network/socket/Sockets.h>
#include <orvan/network/socket/TCPListener.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Orvan::Core::Socket;
using Orvan::Core::TCPListener;

// Shared by the peer's accept and the client's connect, so both ends wait under the same limit.
constexpr std::uint32_t waitLimit = 30000000;

// ---- The library --------------------------------------------------------

void writeAll(Socket& socket, const char* data, std::uint32_t size) {
  // A write may take only part of the data. If the first call takes 40000 of 65536 bytes, the next
  // one starts at offset 40000 with 25536 left.
  std::uint32_t sent = 0;
  while (sent < size) sent += socket.write(data + sent, size - sent);
}

void echoWithLibrary(benchmark::State& state, std::uint32_t blockSize) {
  Orvan::Core::Portable::initializeNetworkAPI();
  TCPListener listener;
  // The thread borrows the listener by reference, which holds because it is joined before the
  // listener goes out of scope.
  std::thread peer([&listener, blockSize] {
    std::unique_ptr<Socket> connection = listener.accept(waitLimit);
    if (!connection) return;
    std::vector<char> block(blockSize);
    try {
      // The loop has no exit condition: it ends when read or write throws after the client has
      // gone.
      for (;;) {
        connection->read(block.data(), blockSize);
        writeAll(*connection, block.data(), blockSize);
      }
    } catch (const Orvan::Exception&) {
      // The client has closed: the benchmark is over.
    }
  });
  {
    // The inner scope destroys the client before the join below. The peer would otherwise stay
    // blocked in read, and the join would never return.
    Socket client;
    if (!client.connect("127.0.0.1", listener.getPort(), waitLimit)) {
      state.SkipWithError("no connection to the peer");
    } else {
      std::vector<char> block(blockSize, 'x');
      for (auto _ : state) {
        // Only one block is under way at a time: the peer takes in all of it before answering, so
        // the two ends never both wait to send.
        writeAll(client, block.data(), blockSize);
        client.read(block.data(), blockSize);
        benchmark::DoNotOptimize(block.data());
      }
    }
  }
  peer.join();
  // Each block travels out and back, so 65536 bytes count as 131072 per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * blockSize * 2);
}

void BM_SocketBlock64K(benchmark::State& state) { echoWithLibrary(state, 65536); }
// Wall-clock time is used because the CPU time of the benchmark thread leaves out both the peer's
// work and the waiting for it.
BENCHMARK(BM_SocketBlock64K)->UseRealTime();

void BM_SocketRoundTrip16(benchmark::State& state) { echoWithLibrary(state, 16); }
BENCHMARK(BM_SocketRoundTrip16)->UseRealTime();

// ---- The raw system calls ------------------------------------------------

bool rawWriteAll(int fd, const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it, SIGPIPE
    // would by default end the whole process.
    const ssize_t count = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (count < 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool rawReadAll(int fd, char* data, std::size_t size) {
  std::size_t received = 0;
  while (received < size) {
    const ssize_t count = ::recv(fd, data + received, size - received, 0);
    // Zero means that the other end has closed. Treating it like an error matters, because
    // received would stop growing and the loop would never finish.
    if (count <= 0) return false;
    received += static_cast<std::size_t>(count);
  }
  return true;
}

void echoWithSystemCalls(benchmark::State& state, std::size_t blockSize) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at zero, so bind picks a free one. getsockname then writes it into address,
  // which the client uses to connect.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    state.SkipWithError("no listening socket");
    if (listener >= 0) ::close(listener);
    return;
  }
  // The listener descriptor is copied into the thread, but stays owned by this function, which
  // closes it after the join.
  std::thread peer([listener, blockSize] {
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) return;
    std::vector<char> block(blockSize);
    // When the client closes, rawReadAll returns false and the peer leaves the loop; this is the
    // normal end of a run.
    while (rawReadAll(connection, block.data(), blockSize) &&
           rawWriteAll(connection, block.data(), blockSize)) {
    }
    ::close(connection);
  });
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("no connection to the peer");
  } else {
    std::vector<char> block(blockSize, 'x');
    for (auto _ : state) {
      if (!rawWriteAll(client, block.data(), blockSize) ||
          !rawReadAll(client, block.data(), blockSize)) {
        state.SkipWithError("the peer went away");
        // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
        break;
      }
      benchmark::DoNotOptimize(block.data());
    }
  }
  ::close(client);
  // The client is closed first, since that is what ends the peer's loop.
  peer.join();
  ::close(listener);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(blockSize) * 2);
}

void BM_RawBlock64K(benchmark::State& state) { echoWithSystemCalls(state, 65536); }
BENCHMARK(BM_RawBlock64K)->UseRealTime();

void BM_RawRoundTrip16(benchmark::State& state) { echoWithSystemCalls(state, 16); }
BENCHMARK(BM_RawRoundTrip16)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
