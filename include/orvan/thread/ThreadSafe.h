// Base class of objects whose state is guarded by a lock of their own.
//
// A class derives from ThreadSafe and takes `mutex` with a ThreadLock around
// every use of the state it guards. The lock is re-entrant, so a locked
// operation may call another one of the same object.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

namespace Orvan {
namespace Core {

class ORVAN_API ThreadSafe {
 public:
  ThreadSafe();
  virtual ~ThreadSafe();
  ThreadSafe(const ThreadSafe&) = delete;
  ThreadSafe& operator=(const ThreadSafe&) = delete;

  /// Guards the state of the derived object; mutable so that const
  /// operations can lock it too.
  mutable Mutex mutex;
};

}  // namespace Core
}  // namespace Orvan
