// A log sink that a pool worker is writing to when the process exits, in a
// host that does not destroy the singletons.
//
// The worker blocks inside the sink's write, holding the sink's lock. On
// Windows the system ends the worker there before it detaches the DLLs; a
// line logged after that (from a DLL's detach) must not wait for the lock
// that nobody will release: it reaches the console and the other sink, and
// the held sink is not called again. Where the system ends no thread before
// the exit handlers (POSIX), a static destructor lets the worker go, and its
// line reaches the held sink once the worker has left it.
#include "ExitCheck.h"
#include "support/ProcessDetach.h"

#include <atomic>

using namespace Orvan::Core;
using ExitCheck::logAndCheck;
using ExitCheck::require;

namespace {

/// Takes SCRIPT lines only, which nothing else logs; blocks in its write of
/// "hold" until released.
class HeldSink : public LogSink {
 public:
  void write(const LogRecord& record) override {
    ++writes;
    if (record.text != "hold") return;
    workerNamed = record.thread.compare(0, 23, "Parallel::Pool thread #") == 0;
    entered.post();
    release.wait();
  }
  std::atomic<int> writes{0};
  /// The record of "hold" named the pool's worker that logged it.
  bool workerNamed = false;
  Semaphore entered{0};
  Semaphore release{0};
};

HeldSink* held = nullptr;
/// Kept until the process ends: its job never finishes on Windows.
Parallel* work = nullptr;

/// Windows: runs after the system ended the worker inside the held sink.
void afterTheWorkersEnded() {
  require(held->writes == 1, "the held sink's one write");
  Log::print(SCRIPT, "after the workers ended\n");  // the held sink's level
  require(ExitCheck::sink().count("after the workers ended") == 1, "the other sink's line");
  require(held->writes == 1, "the held sink is not called again");
  logAndCheck("the console and the other sink still work\n");
}

/// POSIX: built before the library is first used, so destroyed after every
/// static that the library builds.
struct ReleasesTheWorker {
  ~ReleasesTheWorker() {
    if (!releaseAtExit) return;
    held->release.post();
    // Waits for the worker to leave the sink, then reaches it.
    Log::print(SCRIPT, "after the worker left\n");
    require(held->writes == 2, "the held sink's line after the worker left");
    logAndCheck("static destroyed after the worker left the sink\n");
  }
  bool releaseAtExit = false;
} releasesTheWorker;

}  // namespace

int main() {
  logAndCheck("main starts\n");
  held = new HeldSink;
  Singleton<OrvanCore>::getInstance()->addSink(held, 1u << SCRIPT);
  releasesTheWorker.releaseAtExit = !Orvan::Testing::runAfterOtherThreadsEnd(&afterTheWorkersEnded);

  // Never waited for: the job is still in the sink when main returns.
  Parallel::Pool::instance()->setSize(1);
  work = new Parallel;
  work->add([] { Log::print(SCRIPT, "hold\n"); });
  held->entered.wait();
  require(held->workerNamed, "the record names the pool's worker");
  logAndCheck("main returns while a worker writes to a sink\n");
  return 0;
}
