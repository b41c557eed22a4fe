/// @file
/// Base class of objects whose state is guarded by a lock of their own.
///
/// A class derives from ThreadSafe and takes `mutex` with a ThreadLock around
/// every use of the state it guards. The lock is re-entrant, so a locked
/// operation may call another one of the same object.
///
/// Threads: any thread may take the lock; what it guards is the derived
/// class's to say.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

namespace Orvan {
namespace Core {

/// A re-entrant lock for the derived object's state.
class ORVAN_API ThreadSafe {
 public:
  /// The lock, unlocked.
  ThreadSafe();
  /// Destroys the lock; no thread may hold it.
  virtual ~ThreadSafe();
  ThreadSafe(const ThreadSafe&) = delete;
  ThreadSafe& operator=(const ThreadSafe&) = delete;

  /// Guards the state of the derived object; mutable so that const
  /// operations can lock it too.
  mutable Mutex mutex;
};

}  // namespace Core
}  // namespace Orvan
