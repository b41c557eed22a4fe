#include "utils/RobustLock.h"

#include <new>

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(RobustLock::storage),
              "pthread_mutex_t does not fit the robust lock's storage");
static_assert(alignof(pthread_mutex_t) <= alignof(RobustLock),
              "pthread_mutex_t needs a stricter alignment");

pthread_mutex_t* native(RobustLock& lock) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(lock.storage));
}

}  // namespace

bool initRobustLock(RobustLock& lock) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  // A robust mutex whose holder ends is handed to the next locker with
  // EOWNERDEAD instead of staying locked.
  const bool made = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(new (lock.storage) pthread_mutex_t, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  return made;
}

RobustLockState acquireRobustLock(RobustLock& lock) {
  pthread_mutex_t* mutex = native(lock);
  const int result = pthread_mutex_lock(mutex);
  if (result == 0) return RobustLockState::Acquired;
  if (result == EOWNERDEAD) {
    // Marked consistent, the mutex works as before once it is released; the
    // caller decides what to make of the state it guarded.
    pthread_mutex_consistent(mutex);
    return RobustLockState::Abandoned;
  }
  return RobustLockState::Failed;
}

void releaseRobustLock(RobustLock& lock) { pthread_mutex_unlock(native(lock)); }

void deleteRobustLock(RobustLock& lock) { pthread_mutex_destroy(native(lock)); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
