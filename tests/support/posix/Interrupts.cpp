/*
 * Puts the process under limits and interrupts blocking calls with a signal. SignalInterrupter
 * aims SIGUSR1 at the thread that constructs it, and interruptOnce is meant to be called from
 * another thread while that one blocks. The signal handler reports through one counter for the
 * process, which construction resets, so two interrupters at a time would disturb each other. The
 * limits of limitThisProcess are not undone.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "support/Interrupts.h"

namespace Orvan {
namespace Testing {

namespace {

std::atomic<int> handledSignals{0};

// Runs inside a signal handler, where locks and allocation are forbidden, so it does no more than
// an atomic addition.
void countSignal(int) { handledSignals.fetch_add(1); }

static_assert(sizeof(struct sigaction) <= 256, "struct sigaction does not fit the saved storage");
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t), "pthread_t does not fit");

}  // namespace

DescriptorBlock::DescriptorBlock() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  savedSoft = limit.rlim_cur;
  savedHard = limit.rlim_max;
  // With a soft limit of 0 open descriptors go on working, while calls that need a new one fail
  // with EMFILE. The hard limit stays, so the destructor can raise the soft one again.
  limit.rlim_cur = 0;
  active = setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

DescriptorBlock::~DescriptorBlock() {
  if (!active) return;
  rlimit limit{};
  limit.rlim_cur = static_cast<rlim_t>(savedSoft);
  limit.rlim_max = static_cast<rlim_t>(savedHard);
  setrlimit(RLIMIT_NOFILE, &limit);
}

SignalInterrupter::SignalInterrupter() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = countSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the interrupted call fails with EINTR
  struct sigaction previous;
  if (sigaction(SIGUSR1, &action, &previous) != 0) return;
  std::memcpy(savedAction, &previous, sizeof previous);
  const pthread_t self = pthread_self();
  std::memcpy(&target, &self, sizeof self);
  handledSignals.store(0);
  active = true;
}

SignalInterrupter::~SignalInterrupter() {
  if (!active) return;
  struct sigaction previous;
  std::memcpy(&previous, savedAction, sizeof previous);
  sigaction(SIGUSR1, &previous, nullptr);
}

bool SignalInterrupter::interruptOnce() {
  if (!active) return false;
  pthread_t thread;
  std::memcpy(&thread, &target, sizeof thread);
  // Read before the signal is sent: a later read could already include it, and the loop would then
  // wait in vain.
  const int before = handledSignals.load();
  if (pthread_kill(thread, SIGUSR1) != 0) return false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waiting for the handler keeps signals countable, since a second SIGUSR1 sent while one is
  // pending would merge with it.
  while (handledSignals.load() == before) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

int SignalInterrupter::handled() const { return handledSignals.load(); }

bool limitThisProcess(unsigned int seconds, std::uint64_t moreBytes) {
  // The first field of statm is the size of every mapping, in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return false;
  const std::uint64_t mapped = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  // The allowance comes on top of what is mapped now: 1000 pages of 4096 bytes and moreBytes of
  // 1000000 give 4096000 + 1000000 = 5096000.
  limit.rlim_cur = static_cast<rlim_t>(mapped + moreBytes);
  // setrlimit refuses a soft limit above the hard one, so it is cut to fit.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
    limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  // Unless SIGALRM is handled, it ends the process after this time, which stops a runaway loop.
  alarm(seconds);
  return true;
}

}  // namespace Testing
}  // namespace Orvan
