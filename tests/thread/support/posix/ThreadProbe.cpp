#include "thread/support/ThreadProbe.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace Orvan {
namespace Testing {

namespace {

sem_t* handledSignals() {
  static sem_t* const semaphore = [] {
    static sem_t storage;
    sem_init(&storage, 0, 0);
    return &storage;
  }();
  return semaphore;
}

// The thread sanitizer holds a signal back until the thread makes its next
// intercepted call, which a thread blocked in a wait never does.
#if defined(__SANITIZE_THREAD__)
constexpr bool signalsReachBlockedThreads = false;
#else
constexpr bool signalsReachBlockedThreads = true;
#endif

void onInterrupt(int) { sem_post(handledSignals()); }  // sem_post is async-signal-safe

void installInterruptHandler() {
  static const bool installed = [] {
    handledSignals();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocked calls return EINTR
    return sigaction(SIGUSR1, &action, nullptr) == 0;
  }();
  (void)installed;
}

}  // namespace

std::string currentThreadName() {
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return std::string();
  return name;
}

bool setThreadCreationFailing(bool failing) {
  static std::size_t usualStackSize = 0;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return false;
  if (failing) {
    pthread_attr_getstacksize(&attributes, &usualStackSize);
    // No system maps a stack of 64 TiB: pthread_create then fails with EAGAIN.
    pthread_attr_setstacksize(&attributes, std::size_t(1) << 46);
  } else if (usualStackSize != 0) {
    pthread_attr_setstacksize(&attributes, usualStackSize);
  }
  const bool done = pthread_setattr_default_np(&attributes) == 0;
  pthread_attr_destroy(&attributes);
  return done;
}

std::uintptr_t currentThreadToken() { return static_cast<std::uintptr_t>(pthread_self()); }

bool waitForThreadEnd(std::uintptr_t token) {
  return pthread_join(static_cast<pthread_t>(token), nullptr) == 0;
}

bool interruptThread(std::uintptr_t token) {
  if (!signalsReachBlockedThreads) return false;
  installInterruptHandler();
  if (pthread_kill(static_cast<pthread_t>(token), SIGUSR1) != 0) return false;
  while (sem_wait(handledSignals()) != 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace Testing
}  // namespace Orvan
