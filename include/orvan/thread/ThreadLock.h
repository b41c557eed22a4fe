// Scoped holding of a Mutex: locked by the constructor, unlocked by the
// destructor, also when an exception leaves the scope.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

namespace Orvan {
namespace Core {

class ORVAN_API ThreadLock {
 public:
  explicit ThreadLock(Mutex& mutex);
  virtual ~ThreadLock();
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;

 private:
  Mutex* mutex;
};

}  // namespace Core
}  // namespace Orvan
