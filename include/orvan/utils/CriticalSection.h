/// @file
/// Process-local re-entrant locks of the platform layer.
///
/// A critical section may be entered again by the thread that holds it and is
/// released after as many leaves as enters. Its storage is opaque here: each
/// backend keeps its own lock object in it and checks at compile time that it
/// fits. No operation reports a failure. `Mutex` is the class that the rest of
/// the library uses; nothing else calls these functions.
///
/// Threads: any thread may enter a lock; only the holding thread leaves it. A
/// lock is prepared before and destroyed after every other use.
#pragma once

#include <orvan/Export.h>

namespace Orvan {
namespace Core {
namespace Portable {

/// Room for the backend's lock object (a CRITICAL_SECTION or a recursive
/// pthread mutex). Not copyable or movable once initialised.
struct CriticalSection {
  /// The backend's lock object, opaque here.
  alignas(16) unsigned char storage[64];
};

/// Prepares the lock; it must not be in use.
ORVAN_API void initCriticalSection(CriticalSection& lock);
/// Blocks until the calling thread holds the lock (at once if it holds it already).
ORVAN_API void enterCriticalSection(CriticalSection& lock);
/// Releases one level of holding.
ORVAN_API void leaveCriticalSection(CriticalSection& lock);
/// Destroys the lock; no thread may hold it.
ORVAN_API void deleteCriticalSection(CriticalSection& lock);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
