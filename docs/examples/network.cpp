/*
 * Sends a word and a number over a loopback TCP connection to a thread that answers with "echo "
 * plus the word and with twice the number. Each end reads the values in the order the other wrote
 * them. The listener exists before the client connects, so its port is known by then.
 */
#include <orvan/Orvan.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace Orvan::Core;

int main() {
  int failures = 0;
  try {
    Portable::initializeNetworkAPI();      // OrvanCore::initialize does this too
    TCPListener listener("127.0.0.1", 0);  // the system picks the port
    std::thread server([&listener] {
      std::unique_ptr<Socket> peer = listener.accept(5000000);  // 5 s
      if (!peer) return;
      Serializer channel(peer.get());
      std::string word;
      std::int32_t number = 0;
      channel >> word >> number;
      channel << std::string("echo " + word) << number * 2;
    });

    TCPSocket client;
    if (client.connect("127.0.0.1", listener.getPort(), 5000000)) {
      Serializer channel(&client);
      channel << std::string("ping") << std::int32_t(21);
      std::string answer;
      std::int32_t number = 0;
      channel >> answer >> number;
      std::printf("port %u answered \"%s\" and %d\n", listener.getPort(), answer.c_str(), number);
      if (answer != "echo ping" || number != 42) ++failures;
    } else {
      ++failures;
    }
    // The thread uses `listener` by reference and must end before it goes; after a failed connect
    // this can wait out the accept timeout.
    server.join();
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
