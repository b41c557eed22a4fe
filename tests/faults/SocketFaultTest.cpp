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
#include "support/TestEnvironment.h"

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

/// Waits for a promise of the test's own, at most 30 s.
bool arrived(std::future<void>& signal) {
  return signal.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST_F(SocketFault, ResetInTheMiddleOfAReadIsAnExceptionSystem) {
  // Wine 8 answers the receive after a reset with 0 bytes, an orderly end,
  // where Windows and Linux report the reset: there is no reset to see.
  if (Testing::underWine()) GTEST_SKIP() << "Wine reports a reset connection as an orderly end";
  RawPeer peer;
  std::promise<void> firstPart, reading;
  std::future<void> firstPartSent = firstPart.get_future();
  std::future<void> clientReading = reading.get_future();
  PeerThread behaviour(peer, [&](RawPeer& connection) {
    EXPECT_TRUE(connection.send(std::string(10, 'a')));
    firstPart.set_value();
    // The reset follows the client's start of the read: whether it arrives
    // while the read waits for the rest or just before, the read has the
    // first part at most and must then meet the reset, never an orderly end.
    EXPECT_TRUE(arrived(clientReading));
    connection.reset();
  });
  Socket socket;
  ASSERT_TRUE(socket.connect(loopback, peer.port(), waitLimit));
  ASSERT_TRUE(arrived(firstPartSent));
  char block[100];
  reading.set_value();
  try {
    static_cast<void>(socket.read(block, sizeof block));
    ADD_FAILURE() << "a reset connection delivered the whole block";
  } catch (const ExceptionConnectionClosed& e) {
    ADD_FAILURE() << "a reset was reported as an orderly end: " << e.getFullMessage();
  } catch (const ExceptionSystem& e) {
    EXPECT_EQ(e.getType(), "ExceptionSystem");
    EXPECT_EQ(e.getMessage(), "Error while receiving data on socket");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::socketReceive");
  }
}

TEST_F(SocketFault, PeerThatStopsReadingAndClosesFailsTheSender) {
  RawPeer peer(4096);
  std::promise<void> closed, sending;
  std::future<void> peerClosed = closed.get_future();
  std::future<void> clientSending = sending.get_future();
  PeerThread behaviour(peer, [&](RawPeer& connection) {
    // Reads nothing; once the client's first block has arrived, it goes, that
    // block unread.
    EXPECT_TRUE(arrived(clientSending));
    connection.reset();
    closed.set_value();
  });
  Socket socket;
  ASSERT_TRUE(socket.connect(loopback, peer.port(), waitLimit));
  const std::vector<char> megabytes(4 << 20, 'm');
  // A first block that the peer's buffer holds; the rest is sent only once the
  // peer has gone. (A send that is already blocked when the reset comes can
  // stay blocked under Wine when the machine is busy, so the order is fixed.)
  ASSERT_EQ(socket.write(megabytes.data(), 1024), 1024u);
  sending.set_value();
  ASSERT_TRUE(arrived(peerClosed));
  std::uint64_t sent = 0;
  bool failed = false;
  try {
    // Sends until the failure shows; a bounded number of rounds, far more than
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
