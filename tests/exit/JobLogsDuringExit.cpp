// Pool jobs that still log while main returns, in a host that does not destroy
// the singletons.
//
// One job logs until a static destructor stops it; that destructor then
// destroys the job's Parallel, so the job finishes during exit. It is built
// before the library is first used, so it runs after every static that the
// library builds on first use would have been destroyed. Another job logs
// until the process ends.
#include "ExitCheck.h"

#include <atomic>

using namespace Orvan::Core;
using ExitCheck::logAndCheck;
using ExitCheck::require;

namespace {

std::atomic<bool> exiting{false};
std::atomic<bool> stopping{false};

/// The work that is stopped during exit, and the signals between it and the
/// static destructor.
struct StoppedDuringExit {
  ~StoppedDuringExit() {
    exiting = true;
    loggedDuringExit.wait(true);
    stopping = true;
    delete work;  // waits for the job
    ExitCheck::requireReceived("job finished during exit\n");
    logAndCheck("static destroyed after the job\n");
  }
  Parallel* work = nullptr;
  Semaphore started{0};
  Semaphore loggedDuringExit{0};
};

StoppedDuringExit stoppedDuringExit;

struct LogsUntilStopped : Parallel::CallBack {
  void call() override {
    stoppedDuringExit.started.post();
    bool told = false;
    for (int line = 0; !stopping; ++line) {
      Log::log("line %d\n", line);  // formatted for the sink alone
      if (exiting && !told) {
        Log::info("job logs during exit\n");
        stoppedDuringExit.loggedDuringExit.post();
        told = true;
      }
    }
    Log::info("job finished during exit\n");
  }
};

/// Kept until the process ends: its job never finishes.
Parallel* endless = nullptr;

struct LogsUntilTheEnd : Parallel::CallBack {
  explicit LogsUntilTheEnd(Semaphore& started_) : started(started_) {}
  void call() override {
    started.post();
    for (unsigned line = 0;; ++line) Log::log("endless line %u\n", line);
  }
  Semaphore& started;
};

}  // namespace

int main() {
  ExitCheck::console();
  ExitCheck::sink();
  // Two workers, so that both jobs run on the pool while main returns.
  Parallel::Pool::instance()->setSize(2);
  stoppedDuringExit.work = new Parallel;
  stoppedDuringExit.work->add(new LogsUntilStopped);
  endless = new Parallel;
  endless->add(new LogsUntilTheEnd(stoppedDuringExit.started));
  stoppedDuringExit.started.wait(true);
  stoppedDuringExit.started.wait(true);
  logAndCheck("main returns while the jobs log\n");
  return 0;
}
