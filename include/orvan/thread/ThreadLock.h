/// @file
/// Scoped holding of a Mutex: locked by the constructor, unlocked by the
/// destructor, also when an exception leaves the scope.
///
/// Threads: a lock belongs to the thread that made it and is destroyed on that
/// thread, since only the holding thread may unlock the mutex.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

namespace Orvan {
namespace Core {

/// Holds a Mutex for the life of the object.
class ORVAN_API ThreadLock {
 public:
  /// Locks `mutex`, waiting while another thread holds it.
  explicit ThreadLock(Mutex& mutex);
  /// Unlocks the mutex once.
  virtual ~ThreadLock();
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;

 private:
  Mutex* mutex;
};

}  // namespace Core
}  // namespace Orvan
