#include <orvan/diagnostics/Exception.h>
#include <orvan/network/socket/Socket.h>
#include <orvan/network/socket/Sockets.h>
#include <orvan/template/Serializer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/Faults.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::RawPeer;

/// The longest that any side waits for the other, in microseconds.
constexpr std::uint32_t waitLimit = 30000000;
const std::string loopback = "127.0.0.1";

class SocketFault : public ::testing::Test {
 protected:
  void SetUp() override { Portable::initializeNetworkAPI(); }
};

/// A peer's behaviour on its own thread; joined at destruction.
class PeerThread {
 public:
  template <class Behaviour>
  PeerThread(RawPeer& peer, Behaviour behaviour) {
    thread = std::thread([&peer, behaviour] {
      if (!peer.accept()) {
        ADD_FAILURE() << "no client connected to the peer";
        return;
      }
      behaviour(peer);
    });
  }
  ~PeerThread() { thread.join(); }

 private:
  std::thread thread;
};

TEST_F(SocketFault, ResetInTheMiddleOfAReadIsAnExceptionSystem) {
  RawPeer peer;
  std::promise<void> firstPart;
  std::future<void> firstPartSent = firstPart.get_future();
  PeerThread behaviour(peer, [&firstPart](RawPeer& connection) {
    EXPECT_TRUE(connection.send(std::string(10, 'a')));
    firstPart.set_value();
    // A bounded pause, so that the client is inside its read for the rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.reset();
  });
  Socket socket;
  ASSERT_TRUE(socket.connect(loopback, peer.port(), waitLimit));
  ASSERT_EQ(firstPartSent.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  char block[100];
  try {
    socket.read(block, sizeof block);
    FAIL() << "a reset connection delivered the whole block";
  } catch (const ExceptionConnectionClosed&) {
    // Some systems report the reset as an end.
    EXPECT_FALSE(socket.isConnected());
  } catch (const ExceptionSystem& e) {
    EXPECT_EQ(e.getType(), "ExceptionSystem");
  }
}

TEST_F(SocketFault, PeerThatStopsReadingAndClosesFailsTheSender) {
  RawPeer peer(4096);
  std::promise<void> closed;
  std::future<void> peerClosed = closed.get_future();
  PeerThread behaviour(peer, [&closed](RawPeer& connection) {
    // Reads nothing; after a bounded pause it goes, its buffer unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    connection.reset();
    closed.set_value();
  });
  Socket socket;
  ASSERT_TRUE(socket.connect(loopback, peer.port(), waitLimit));
  const std::vector<char> megabytes(4 << 20, 'm');
  std::uint64_t sent = 0;
  bool failed = false;
  try {
    // Sends until the peer is gone; a bounded number of rounds, far more than
    // any buffer along the way holds.
    for (int round = 0; round < 64; ++round)
      for (std::size_t at = 0; at < megabytes.size();) {
        const std::uint32_t count =
            socket.write(megabytes.data() + at, static_cast<std::uint32_t>(megabytes.size() - at));
        at += count;
        sent += count;
      }
  } catch (const Exception& e) {
    failed = true;
    EXPECT_FALSE(socket.isConnected()) << e.getFullMessage();
  }
  EXPECT_TRUE(failed) << sent << " bytes sent to a peer that had gone";
  EXPECT_EQ(peerClosed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(SocketFault, StringWhoseLengthLiesFailsWithoutReservingTheLength) {
  const struct {
    std::uint32_t length;
    std::string bytes;
  } cases[] = {
      {0xFFFFFFF0u, "only ten.."},
      {0x80000000u, ""},
      {1000000u, std::string(70000, 'q')},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("length " + std::to_string(test.length));
    RawPeer peer;
    PeerThread behaviour(peer, [&test](RawPeer& connection) {
      std::string message(4, '\0');
      for (int i = 0; i < 4; ++i)  // the serializer's layout: little-endian
        message[static_cast<std::size_t>(i)] = static_cast<char>(test.length >> (8 * i) & 0xFF);
      EXPECT_TRUE(connection.send(message + test.bytes));
      connection.close();
    });
    Socket socket;
    ASSERT_TRUE(socket.connect(loopback, peer.port(), waitLimit));
    Serializer serializer(&socket);
    std::string value;
    EXPECT_THROW(serializer >> value, ExceptionConnectionClosed);
    // What arrived, at most; never bytes that did not (nor the lied length).
    EXPECT_LE(value.size(), test.bytes.size());
    EXPECT_TRUE(test.bytes.compare(0, value.size(), value) == 0) << "bytes that never came";
    EXPECT_LE(value.capacity(), (std::size_t{2} << 20)) << "the length was reserved";
    EXPECT_FALSE(socket.isConnected());
  }
}

}  // namespace
