#include <orvan/thread/Semaphore.h>

#include "thread/ReportFailure.h"

#include <thread>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#endif

namespace Orvan {
namespace Core {

namespace {

/// How often a blocking wait looks for a unit before it sleeps. A unit that
/// another thread posts within some tens of microseconds (the next job of a
/// busy pool, a job that is about to finish) is then taken without a sleep
/// and a wake in the kernel.
constexpr int spinAttempts = 2000;

/// Tells the processor that the thread is spinning, so that a sibling
/// hardware thread runs meanwhile.
inline void relax() {
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_pause();
#elif defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#else
  std::this_thread::yield();
#endif
}

}  // namespace

Semaphore::Semaphore(std::int32_t initialCount) { Portable::initSemaphore(handle, initialCount); }

Semaphore::~Semaphore() {
  // A destructor that throws ends the process; the failure is logged instead.
  logFailureOf([&] { Portable::destroySemaphore(handle); }, "Orvan::Core::Semaphore::~Semaphore",
               __FILE__, __LINE__);
}

void Semaphore::post() { Portable::postSemaphore(handle); }

bool Semaphore::wait(bool blocking) {
  if (!blocking) return Portable::trywaitSemaphore(handle);
  for (int attempt = 0; attempt < spinAttempts; ++attempt) {
    if (Portable::trywaitSemaphore(handle)) return true;
    if (attempt % 64 == 63)
      std::this_thread::yield();
    else
      relax();
  }
  Portable::waitSemaphore(handle);
  return true;
}

}  // namespace Core
}  // namespace Orvan
