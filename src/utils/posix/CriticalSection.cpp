#include <orvan/utils/CriticalSection.h>

#include <new>

#include "Posix.h"
#include "utils/CriticalSectionBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// Attempts of `enterCriticalSection` before it blocks. The pool's sections
/// last a few hundred cycles; longer spins only add traffic on the lock.
constexpr int spinAttempts = 100;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection::storage),
              "pthread_mutex_t does not fit the critical-section storage");
static_assert(alignof(pthread_mutex_t) <= alignof(CriticalSection),
              "pthread_mutex_t needs a stricter alignment");

pthread_mutex_t* native(CriticalSection& lock) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(lock.storage));
}

}  // namespace

void initCriticalSection(CriticalSection& lock) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (lock.storage) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void enterCriticalSection(CriticalSection& lock) {
  // Sections are short: a holder on another processor usually leaves within
  // a few hundred cycles, so try a bounded number of times before the kernel
  // puts the thread to sleep.
  pthread_mutex_t* mutex = native(lock);
  for (int attempt = 0; attempt < spinAttempts; ++attempt) {
    if (pthread_mutex_trylock(mutex) == 0) return;
    relax();
  }
  pthread_mutex_lock(mutex);
}

void leaveCriticalSection(CriticalSection& lock) { pthread_mutex_unlock(native(lock)); }

void deleteCriticalSection(CriticalSection& lock) { pthread_mutex_destroy(native(lock)); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
