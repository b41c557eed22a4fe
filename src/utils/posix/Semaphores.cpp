#include <orvan/utils/Semaphores.h>

#include <climits>
#include <new>

#include "Posix.h"
#include "utils/SemaphoresBackend.h"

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

namespace backend {

bool createSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount, int& error) {
  // A negative count becomes a value above the maximum, which sem_init refuses.
  if (sem_init(new (semaphore.storage) sem_t, 0, static_cast<unsigned>(initialCount)) == 0)
    return true;
  error = errno;
  return false;
}

bool releaseSemaphore(SemaphoreHandle& semaphore) { return sem_post(native(semaphore)) == 0; }

bool acquireSemaphore(SemaphoreHandle& semaphore) {
  // A signal handler interrupts the wait; that is no failure, so wait again.
  while (sem_wait(native(semaphore)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

TryAcquire tryAcquireSemaphore(SemaphoreHandle& semaphore, int& error) {
  for (;;) {
    if (sem_trywait(native(semaphore)) == 0) return TryAcquire::taken;
    error = errno;
    if (error == EAGAIN) return TryAcquire::busy;
    if (error != EINTR) return TryAcquire::failed;
  }
}

bool closeSemaphore(SemaphoreHandle& semaphore) { return sem_destroy(native(semaphore)) == 0; }

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
