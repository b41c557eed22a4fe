#include <orvan/utils/CriticalSection.h>

#include <new>

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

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

void enterCriticalSection(CriticalSection& lock) { pthread_mutex_lock(native(lock)); }

void leaveCriticalSection(CriticalSection& lock) { pthread_mutex_unlock(native(lock)); }

void deleteCriticalSection(CriticalSection& lock) { pthread_mutex_destroy(native(lock)); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
