#include <orvan/utils/Semaphores.h>

#include <orvan/diagnostics/Exception.h>

#include <climits>
#include <new>

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

static_assert(sizeof(sem_t) <= sizeof(SemaphoreHandle::storage),
              "sem_t does not fit the semaphore storage");
static_assert(alignof(sem_t) <= alignof(SemaphoreHandle), "sem_t needs a stricter alignment");
// sem_post refuses with EOVERFLOW exactly at the library's maximum count.
static_assert(SEM_VALUE_MAX == maximumSemaphoreCount,
              "the system's semaphore maximum differs from the library's");

sem_t* native(SemaphoreHandle& semaphore) {
  return std::launder(reinterpret_cast<sem_t*>(semaphore.storage));
}

}  // namespace

void initSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount) {
  // A negative count becomes a value above the maximum, which sem_init refuses.
  if (sem_init(new (semaphore.storage) sem_t, 0, static_cast<unsigned>(initialCount)) != 0) {
    const int error = errno;
    ORVAN_THROW(ExceptionSystem, "error while initializing semaphore (errno=%d)",
                "Orvan::Core::Portable::initSemaphore", error);
  }
}

void postSemaphore(SemaphoreHandle& semaphore) {
  if (sem_post(native(semaphore)) != 0)
    ORVAN_THROW(ExceptionSystem, "semaphore post error", "Orvan::Core::Portable::postSemaphore");
}

void waitSemaphore(SemaphoreHandle& semaphore) {
  // A signal handler interrupts the wait; that is no failure, so wait again.
  while (sem_wait(native(semaphore)) != 0) {
    if (errno != EINTR)
      ORVAN_THROW(ExceptionSystem, "semaphore wait error", "Orvan::Core::Portable::waitSemaphore");
  }
}

bool trywaitSemaphore(SemaphoreHandle& semaphore) {
  for (;;) {
    if (sem_trywait(native(semaphore)) == 0) return true;
    const int error = errno;
    if (error == EAGAIN) return false;
    if (error != EINTR)
      ORVAN_THROW(ExceptionSystem, "semaphore trywait error (errno=%d)",
                  "Orvan::Core::Portable::trywaitSemaphore", error);
  }
}

void destroySemaphore(SemaphoreHandle& semaphore) {
  if (sem_destroy(native(semaphore)) != 0)
    ORVAN_THROW(ExceptionSystem, "error while destroying semaphore",
                "Orvan::Core::Portable::destroySemaphore");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
