/// @file
/// A re-entrant, process-local lock.
///
/// The thread that holds a Mutex may lock it again; it is released after as
/// many unlocks as locks. The library takes a Mutex only through ThreadLock,
/// so that it is released on every way out of a scope.
///
/// Threads: any thread may lock; only the holding thread unlocks. A mutex must
/// not be destroyed while a thread holds it or waits for it.
#pragma once

#include <orvan/Export.h>
#include <orvan/utils/CriticalSection.h>

namespace Orvan {
namespace Core {

/// A re-entrant lock over the platform layer's critical section.
class ORVAN_API Mutex {
 public:
  /// Unlocked.
  Mutex();
  /// Destroys the lock; no thread may hold it.
  virtual ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  /// Blocks while another thread holds the lock.
  void lock();
  /// Releases one level of acquisition.
  void unlock();

 private:
  Portable::CriticalSection section;
};

}  // namespace Core
}  // namespace Orvan
