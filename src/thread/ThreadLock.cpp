/*
 * Locks a Mutex for the object's lifetime; the Mutex must outlive it.
 */
#include <orvan/thread/ThreadLock.h>

namespace Orvan {
namespace Core {

ThreadLock::ThreadLock(Mutex& mutex_) : mutex(&mutex_) { mutex->lock(); }

ThreadLock::~ThreadLock() { mutex->unlock(); }

}  // namespace Core
}  // namespace Orvan
