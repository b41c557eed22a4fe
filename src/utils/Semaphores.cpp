/*
 * Puts the backend's semaphore calls behind functions that throw ExceptionSystem when the system
 * refuses, so callers need not check a result. The semaphore lives in the caller's handle:
 * initSemaphore must succeed before the other functions use it, and destroySemaphore comes last.
 */
#include <orvan/utils/Semaphores.h>

#include <orvan/diagnostics/Exception.h>

#include "utils/SemaphoresBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void initSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount) {
  int error = 0;
  if (!backend::createSemaphore(semaphore, initialCount, error))
    ORVAN_THROW(ExceptionSystem, "error while initializing semaphore (errno=%d)",
                "Orvan::Core::Portable::initSemaphore", error);
}

void postSemaphore(SemaphoreHandle& semaphore) {
  if (!backend::releaseSemaphore(semaphore))
    ORVAN_THROW(ExceptionSystem, "semaphore post error", "Orvan::Core::Portable::postSemaphore");
}

void waitSemaphore(SemaphoreHandle& semaphore) {
  if (!backend::acquireSemaphore(semaphore))
    ORVAN_THROW(ExceptionSystem, "semaphore wait error", "Orvan::Core::Portable::waitSemaphore");
}

bool trywaitSemaphore(SemaphoreHandle& semaphore) {
  int error = 0;
  switch (backend::tryAcquireSemaphore(semaphore, error)) {
    case backend::TryAcquire::taken:
      return true;
    // Finding no unit at once is an ordinary answer, so the caller gets false and no exception.
    case backend::TryAcquire::busy:
      return false;
    // Leaves the switch for the throw below, the one outcome for which the backend sets `error`.
    case backend::TryAcquire::failed:
      break;
  }
  ORVAN_THROW(ExceptionSystem, "semaphore trywait error (errno=%d)",
              "Orvan::Core::Portable::trywaitSemaphore", error);
}

void destroySemaphore(SemaphoreHandle& semaphore) {
  if (!backend::closeSemaphore(semaphore))
    ORVAN_THROW(ExceptionSystem, "error while destroying semaphore",
                "Orvan::Core::Portable::destroySemaphore");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
