// Sockets against real peers on the loopback address of this machine. Every
// peer is a thread of the test running a TCPListener; every wait on either side
// is bounded, and either side closing its socket ends the other side's wait.
#include <orvan/diagnostics/Exception.h>
#include <orvan/network/socket/Socket.h>
#include <orvan/network/socket/Sockets.h>
#include <orvan/network/socket/TCPListener.h>
#include <orvan/network/socket/TCPSocket.h>
#include <orvan/template/Serializer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Interrupts.h"
#include "support/TestEnvironment.h"

namespace {

using Orvan::Exception;
using Orvan::ExceptionConnectionClosed;
using Orvan::ExceptionCore;
using Orvan::ExceptionSystem;
using Orvan::Core::Serializer;
using Orvan::Core::Socket;
using Orvan::Core::TCPListener;
using Orvan::Core::TCPSocket;
namespace Portable = Orvan::Core::Portable;

const std::string loopback = "127.0.0.1";
/// The longest that any side waits for the other, in microseconds.
constexpr std::uint32_t waitLimit = 30000000;
constexpr auto waitLimitDuration = std::chrono::seconds(30);
/// A connect time-out longer than ctest's own time-out (120 s): a connect that
/// waits for it fails the test through the harness.
constexpr std::uint32_t longerThanTheTest = 600000000;

/// A peer on the loopback address: a thread that accepts one connection and
/// runs `behaviour` on it, then closes it. The listener exists from
/// construction, so a client may connect at once. A peer that sees no client
/// within the wait limit, or whose behaviour throws, fails the test.
class Peer {
 public:
  explicit Peer(std::function<void(Socket&)> behaviour)
      : Peer(std::move(behaviour), readySignal()) {}
  /// A peer that starts waiting for its client only once `start` is ready.
  Peer(std::function<void(Socket&)> behaviour, std::shared_future<void> start)
      : listener(loopback, 0) {
    thread = std::thread([this, behaviour = std::move(behaviour), start] {
      start.wait();
      try {
        std::unique_ptr<Socket> connection = listener.accept(waitLimit);
        if (!connection) {
          ADD_FAILURE() << "no client connected to the peer";
          return;
        }
        EXPECT_TRUE(connection->isConnected());
        behaviour(*connection);
      } catch (const Exception& e) {
        ADD_FAILURE() << "peer: " << e.getFullMessage();
      }
    });
  }
  ~Peer() { thread.join(); }

  std::uint16_t port() const { return listener.getPort(); }

 private:
  static std::shared_future<void> readySignal() {
    std::promise<void> ready;
    ready.set_value();
    return ready.get_future().share();
  }

  TCPListener listener;
  std::thread thread;
};

/// Peer behaviour: waits until the client closes the connection, discarding
/// whatever it sends.
void waitForClose(Socket& connection) {
  char discard[256];
  try {
    for (;;) {
      if (connection.receive(discard, sizeof discard, waitLimit) == 0) {
        ADD_FAILURE() << "the client kept the connection open";
        return;
      }
    }
  } catch (const ExceptionConnectionClosed&) {
  } catch (const ExceptionSystem&) {
    // A client that closes with data unread resets the connection.
  }
}

/// Sends all of `bytes`, however many sends it takes.
void sendAll(Socket& connection, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size())
    sent += connection.write(bytes.data() + sent, static_cast<std::uint32_t>(bytes.size() - sent));
}

/// Waits for a promise of the test's own, at most the wait limit.
bool waitFor(std::future<void>& signal) {
  return signal.wait_for(waitLimitDuration) == std::future_status::ready;
}

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { Portable::initializeNetworkAPI(); }
};

TEST_F(SocketTest, ReadWaitsForEveryPartOfTheBlock) {
  std::promise<void> readerStarted;
  std::future<void> started = readerStarted.get_future();
  Peer peer([&](Socket& connection) {
    sendAll(connection, "0123");
    // The second part goes once the client waits in read, so that the first
    // receive most likely returns the first part alone.
    ASSERT_TRUE(waitFor(started));
    sendAll(connection, "456789");
    waitForClose(connection);
  });

  TCPSocket client;
  ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
  char buffer[11] = "..........";
  readerStarted.set_value();
  EXPECT_EQ(client.read(buffer, 10), 10u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(buffer[10], '\0');
  EXPECT_TRUE(client.isConnected());
  EXPECT_FALSE(client.eof());
}

TEST_F(SocketTest, PeerClosingEndsTheConnection) {
  const std::vector<std::pair<const char*, std::function<void(Socket&, char*)>>> receivers = {
      {"read", [](Socket& client, char* buffer) { client.read(buffer, 4); }},
      {"receive", [](Socket& client, char* buffer) { client.receive(buffer, 4, waitLimit); }},
  };
  for (const auto& receiver : receivers) {
    SCOPED_TRACE(receiver.first);
    Peer peer([](Socket&) {});  // closes as soon as it has accepted
    Socket client;
    ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
    ASSERT_TRUE(client.isConnected());
    char buffer[4];
    try {
      receiver.second(client, buffer);
      ADD_FAILURE() << "no exception for a closed connection";
    } catch (const ExceptionConnectionClosed& e) {
      EXPECT_EQ(e.getMessage(), "Connection closed");
      EXPECT_EQ(e.getType(), "ExceptionConnectionClosed");
      EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::socketReceive");
    }
    EXPECT_FALSE(client.isConnected());
  }
}

TEST_F(SocketTest, ReceiveAnswersZeroWhenNothingArrivesInTime) {
  Peer peer(waitForClose);  // never sends
  Socket client;
  ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
  char buffer[8];
  EXPECT_EQ(client.receive(buffer, sizeof buffer, 1000000), 0u);
  EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketTest, WaitsBelowAMillisecondStillWait_Posix) {
  // poll counts in milliseconds: a time-out below one must be rounded up, or
  // the wait becomes a single look that answers "nothing yet" at once.
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "select takes microseconds itself";
  using Clock = std::chrono::steady_clock;
  Peer peer(waitForClose);  // never sends
  Socket client;
  ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
  TCPListener idle(loopback, 0);  // nobody connects to it
  for (const std::uint32_t timeout : {250u, 999u}) {
    SCOPED_TRACE(timeout);
    const auto atLeast = std::chrono::microseconds(timeout);
    char buffer[8];
    Clock::time_point start = Clock::now();
    EXPECT_EQ(client.receive(buffer, sizeof buffer, timeout), 0u);
    EXPECT_GE(Clock::now() - start, atLeast) << "receive";
    start = Clock::now();
    EXPECT_EQ(idle.accept(timeout), nullptr);
    EXPECT_GE(Clock::now() - start, atLeast) << "accept";
  }
}

TEST_F(SocketTest, ConnectToAPortWithoutListenerAnswersFalseAndTheSocketStaysUsable) {
  Peer peer([](Socket& connection) {
    sendAll(connection, "p");
    waitForClose(connection);
  });
  std::uint16_t closedPort = 0;
  {
    TCPListener gone(loopback, 0);
    closedPort = gone.getPort();
  }
  Socket client;
  // A refusal must be seen as such; waiting out the time-out would outlast the
  // test.
  EXPECT_FALSE(client.connect(loopback, closedPort, longerThanTheTest));
  EXPECT_FALSE(client.isConnected());

  // The failed attempt leaves nothing behind: the same object connects to a
  // real peer and talks to it.
  ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
  char byte = 0;
  EXPECT_EQ(client.read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'p');
}

TEST_F(SocketTest, ConnectByNameResolvesLocalhost) {
  Peer peer([](Socket& connection) {
    sendAll(connection, "n");
    waitForClose(connection);
  });
  Socket client;
  ASSERT_TRUE(client.connect("localhost", peer.port(), waitLimit));
  char byte = 0;
  EXPECT_EQ(client.read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'n');
}

TEST_F(SocketTest, HostWithoutAddressThrows) {
  // Resolving an unknown name would send a query to the network's name server,
  // off this machine. A label of more than 63 letters cannot be put in a
  // query, so the resolver rejects the name by itself without sending one.
  const std::string host = std::string(64, 'q') + ".invalid";
  Socket client;
  try {
    static_cast<void>(client.connect(host, 4242, waitLimit));
    ADD_FAILURE() << "no exception for a host without address";
  } catch (const ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(), "Unable to bind socket on " + host + ":4242");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::socketConnect");
  }
  EXPECT_FALSE(client.isConnected());
}

TEST_F(SocketTest, SecondConnectIsRefusedUntilReset) {
  auto identify = [](char name) {
    return [name](Socket& connection) {
      sendAll(connection, std::string(1, name));
      waitForClose(connection);
    };
  };
  Peer first(identify('1'));
  Peer second(identify('2'));

  Socket client;
  ASSERT_TRUE(client.connect(loopback, first.port(), waitLimit));
  try {
    static_cast<void>(client.connect(loopback, second.port(), waitLimit));
    ADD_FAILURE() << "a connected socket connected again";
  } catch (const ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(), "Socket already connected");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Socket::connect");
  }
  EXPECT_TRUE(client.isConnected());
  char name = 0;
  EXPECT_EQ(client.read(&name, 1), 1u);
  EXPECT_EQ(name, '1');

  client.reset();
  EXPECT_FALSE(client.isConnected());
  ASSERT_TRUE(client.connect(loopback, second.port(), waitLimit));
  EXPECT_EQ(client.read(&name, 1), 1u);
  EXPECT_EQ(name, '2');
}

TEST_F(SocketTest, SerializerCarriesValuesBothWays) {
  const std::string withZeros("a\0b\0\0c", 6);
  const std::string large(300000, '\0');  // more than one segment, all zero bytes
  // The peer answers each value changed in a way that shows it was read.
  Peer peer([](Socket& connection) {
    Serializer stream(&connection);
    std::int32_t number = 0;
    std::string text, zeros, big;
    bool flag = false;
    stream >> number >> text >> zeros >> big >> flag;
    stream << -number << (text + "!") << (zeros + std::string(1, '\0')) << big << !flag;
    waitForClose(connection);
  });

  Socket client;
  ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
  Serializer stream(&client);
  stream << std::int32_t{-123456789} << std::string("hello") << withZeros << large << true;
  std::int32_t number = 0;
  std::string text, zeros, big;
  bool flag = true;
  stream >> number >> text >> zeros >> big >> flag;
  EXPECT_EQ(number, 123456789);
  EXPECT_EQ(text, "hello!");
  EXPECT_EQ(zeros, withZeros + std::string(1, '\0'));
  EXPECT_EQ(big, large);
  EXPECT_FALSE(flag);
}

TEST_F(SocketTest, FailedWriteIsThrownAsExceptionKeepingItsType) {
  auto peer = std::make_unique<Peer>([&](Socket&) {});
  Socket client;
  ASSERT_TRUE(client.connect(loopback, peer->port(), waitLimit));
  peer.reset();  // the peer has accepted and closed its end

  // The first sends after the close may still be accepted; the reset that the
  // peer's system answers them with makes a later send fail.
  const char byte = 'x';
  bool failed = false;
  for (int attempt = 0; attempt < 100000 && !failed; ++attempt) {
    try {
      client.write(&byte, 1);
    } catch (const ExceptionCore&) {
      ADD_FAILURE() << "a failed send kept a class below Exception";
      failed = true;
    } catch (const Exception& e) {
      EXPECT_EQ(e.getType(), "ExceptionSystem");
      EXPECT_EQ(e.getMessage(), "Error while sending data on socket");
      EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::socketSend");
      failed = true;
    }
  }
  EXPECT_TRUE(failed) << "sends to a closed peer never failed";
  EXPECT_FALSE(client.isConnected());
}

TEST_F(SocketTest, EmptyReceiveTouchesNoSocket) {
  // The handle holds no socket: any system call on it would fail and throw.
  Portable::SocketHandle none;
  char buffer[1];
  EXPECT_EQ(Portable::socketReceive(none, buffer, 0), 0u);
  EXPECT_EQ(Portable::socketReceive(none, buffer, 0, 1000000), 0u);
}

TEST_F(SocketTest, BlockingModeChangesOnlyWhenAskedAndKeepsItOnFailure) {
  Portable::SocketHandle handle;
  Portable::initSocket(handle);
  ASSERT_TRUE(handle.isBlocking);
  Portable::setSocketBlockingMode(handle, false);
  EXPECT_FALSE(handle.isBlocking);
  Portable::setSocketBlockingMode(handle, true);
  EXPECT_TRUE(handle.isBlocking);
  Portable::closeSocket(handle);
  EXPECT_FALSE(handle.isValid());

  // Asking for the mode that the handle records needs no system call; a change
  // on a handle without a socket fails with the system's own text.
  Portable::setSocketBlockingMode(handle, true);
  try {
    Portable::setSocketBlockingMode(handle, false);
    ADD_FAILURE() << "no exception for a handle without socket";
  } catch (const ExceptionSystem& e) {
    // The text is the system's, unchanged. Wine's message table has none for
    // "not a socket", so only POSIX is sure to have one.
    if (!Orvan::Testing::onWindows()) {
      EXPECT_FALSE(e.getMessage().empty());
    }
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::setSocketBlockingMode");
  }
  EXPECT_TRUE(handle.isBlocking);
}

TEST_F(SocketTest, ListenerAcceptWaitsBoundedAndRefusesABusyPort) {
  TCPListener listener(loopback, 0);
  EXPECT_NE(listener.getPort(), 0);
  EXPECT_EQ(listener.accept(1000), nullptr);
  try {
    TCPListener second(loopback, listener.getPort());
    ADD_FAILURE() << "two listeners on one port";
  } catch (const ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(),
              "Unable to listen on 127.0.0.1:" + std::to_string(listener.getPort()));
  }
}

TEST_F(SocketTest, FailedResetLeavesNothingForTheDestructorToClose_Posix) {
  if (Orvan::Testing::onWindows())
    GTEST_SKIP() << "Windows has no descriptor limit that a process can lower";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the undefined-behaviour sanitizer opens a pipe to check the exception's "
                  "type, which the blocked descriptors refuse";
#endif
  // The peer waits for its client only after the block: while the process may
  // open no descriptor, poll refuses to wait on one (EINVAL).
  std::promise<void> blockLifted;
  Peer peer(
      [](Socket& connection) {
        sendAll(connection, "k");
        waitForClose(connection);
      },
      blockLifted.get_future().share());
  auto failed = std::make_unique<Socket>();
  {
    Orvan::Testing::DescriptorBlock block;
    EXPECT_TRUE(block.available());
    if (block.available()) {
      EXPECT_THROW(failed->reset(), ExceptionSystem);
    }
  }
  blockLifted.set_value();
  // The socket made now most likely gets the number that `failed` gave up.
  Socket other;
  ASSERT_TRUE(other.connect(loopback, peer.port(), waitLimit));
  failed.reset();  // must not close `other`'s socket
  char byte = 0;
  EXPECT_EQ(other.read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'k');
  EXPECT_TRUE(other.isConnected());
}

TEST_F(SocketTest, CallsInterruptedBySignalsResume_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows has no signals that interrupt calls";
  const std::vector<std::pair<const char*, std::function<std::uint32_t(Socket&, char*)>>>
      receivers = {
          {"read", [](Socket& client, char* buffer) { return client.read(buffer, 4); }},
          {"receive",
           [](Socket& client, char* buffer) { return client.receive(buffer, 4, waitLimit); }},
      };
  for (const auto& receiver : receivers) {
    SCOPED_TRACE(receiver.first);
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer holds a signal back while its thread waits in recv,
    // so the wait is never interrupted there.
    if (std::string(receiver.first) == "read") continue;
#endif
    Orvan::Testing::SignalInterrupter interrupter;  // aims at this thread
    ASSERT_TRUE(interrupter.available());
    std::promise<void> interrupted;
    std::future<void> done = interrupted.get_future();
    Peer peer([&](Socket& connection) {
      ASSERT_TRUE(waitFor(done));
      sendAll(connection, "data");
      waitForClose(connection);
    });
    Socket client;
    ASSERT_TRUE(client.connect(loopback, peer.port(), waitLimit));
    // Signals hit this thread for a while, most of it spent waiting for data
    // that the peer sends only afterwards.
    std::thread stimulus([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      do {
        if (!interrupter.interruptOnce()) break;
      } while (std::chrono::steady_clock::now() < until);
      interrupted.set_value();
    });
    char buffer[4] = {};
    std::uint32_t count = 0;
    try {
      count = receiver.second(client, buffer);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.getFullMessage();
    }
    stimulus.join();
    EXPECT_GT(interrupter.handled(), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "data");
  }
}

}  // namespace
