#include <orvan/thread/Semaphore.h>

#include <orvan/diagnostics/Exception.h>

#include "thread/ReportFailure.h"
#include "thread/SpinWait.h"

namespace Orvan {
namespace Core {

namespace {

/// How often a blocking wait looks at the count before it sleeps: about 8 µs
/// on the machine it was measured on. A unit that another thread posts within
/// that time (a job that is about to finish) is taken without a sleep and a
/// wake in the kernel. Measured with the job pool: longer spins (1000 to 8000
/// looks) made batches of small jobs 10 to 25% slower, the spinning threads
/// contending with the posting thread for the count.
constexpr int spinAttempts = 200;

}  // namespace

Semaphore::Semaphore(std::int32_t initialCount) : count(initialCount) {
  // The units live in `count`; the system semaphore starts empty. A negative
  // count is handed on so that initSemaphore refuses it with the system's
  // code.
  Portable::initSemaphore(handle, initialCount < 0 ? initialCount : 0);
}

Semaphore::~Semaphore() {
  // A destructor that throws ends the process; the failure is logged instead.
  logFailureOf([&] { Portable::destroySemaphore(handle); }, "Orvan::Core::Semaphore::~Semaphore",
               __FILE__, __LINE__);
}

void Semaphore::post() {
  std::int32_t current = count.load(std::memory_order_relaxed);
  do {
    if (current == Portable::maximumSemaphoreCount)
      ORVAN_THROW(ExceptionSystem, "semaphore post error", "Orvan::Core::Semaphore::post");
  } while (!count.compare_exchange_weak(current, current + 1, std::memory_order_release,
                                        std::memory_order_relaxed));
  // A negative count: a thread sleeps on the system semaphore (or is about
  // to) and this unit is its. Otherwise the count alone holds the unit, and
  // the increment above was the last touch of the semaphore: a thread that
  // takes the unit may destroy it at once.
  if (current < 0) Portable::postSemaphore(handle);
}

bool Semaphore::wait(bool blocking) {
  if (takeOneIfAny(count, std::memory_order_acquire)) return true;
  if (!blocking) return false;
  // Spinning pays only while no thread sleeps: once one does, every post
  // goes to a sleeper first and the count stays below 1.
  for (int attempt = 0; attempt < spinAttempts && count.load(std::memory_order_relaxed) >= 0;
       ++attempt) {
    spinRound(static_cast<unsigned>(attempt));
    if (takeOneIfAny(count, std::memory_order_acquire)) return true;
  }
  // Announce the sleep. A unit posted since the last look is taken here;
  // otherwise the next post sees the negative count and wakes this thread
  // through the system semaphore, which then holds the unit for it.
  if (count.fetch_sub(1, std::memory_order_acquire) > 0) return true;
  Portable::waitSemaphore(handle);
  return true;
}

}  // namespace Core
}  // namespace Orvan
