#include <orvan/Orvan.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace Orvan::Core;

/// A thread that records its index and signals when it has run.
class Worker : public Thread {
 public:
  explicit Worker(Semaphore& signal) : Thread("docs worker"), done(signal) {}
  ~Worker() override { join(); }  // `run` uses members: join before they go
  std::int32_t seenIndex = -1;

 protected:
  void run() override {
    seenIndex = getCurrentIndex();
    done.post();
  }
  Semaphore& done;
};

int main() {
  int failures = 0;
  try {
    std::string path = "reports\\2025\\summary.txt";
    Portable::toForwardSlashes(path);
    if (path != "reports/2025/summary.txt" || Portable::getDirectoryName(path) != "reports/2025" ||
        Portable::getFileName(path, true) != "summary")
      ++failures;

    const std::string temp = Portable::getTempPath();
    std::printf("temp %s, %u processors, user %s\n", temp.c_str(), Portable::getCPUCoreCount(),
                Portable::getUserName().c_str());
    // The module file that holds the library: this program, which links it
    // statically, or the shared library; its folder is the installation folder.
    const std::string module = Portable::getProgramPath();
    std::printf("the library is in %s\n", module.c_str());
    if (!Portable::isDirectory(temp) || !Portable::fileExists(module) ||
        Portable::getDirectoryName(module) !=
            Singleton<OrvanCore>::getInstance()->getInstallationDirectory())
      ++failures;

    try {  // a missing key or value is an exception, not an empty text
      std::printf("registry: %s\n", Portable::readRegistry("DocsExample", true, true).c_str());
    } catch (const Orvan::ExceptionCore& e) {
      std::printf("no registry value: %s\n", e.getMessage().c_str());
    }

    Semaphore done(0);
    Worker worker(done);
    worker.start();
    done.wait();
    worker.join();
    std::printf("main index %d, worker index %d\n", Thread::getCurrentIndex(), worker.seenIndex);
    if (Thread::getCurrentIndex() != 0 || worker.seenIndex < 1 || done.wait(false)) ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
