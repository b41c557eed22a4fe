// Locks that tell when their holder ended without releasing them.
//
// A thread that the system ends while it holds an ordinary lock leaves the
// lock held for ever: on Windows the pool's workers are ended that way at
// process exit, and TerminateThread ends a thread wherever it is. A robust lock
// hands itself to the next thread that asks, with the news that its holder is
// gone, so that the caller can treat what the lock guarded as unknown instead
// of waiting for ever. Not re-entrant: the holder must not acquire it again.
// Internal to the library; the log's sinks use it. Every function may be called
// from any thread.
#pragma once

namespace Orvan {
namespace Core {
namespace Portable {

/// Room for the backend's lock (a robust pthread mutex, or a Windows mutex
/// handle), checked at compile time by each backend. Not copyable or movable
/// once initialised.
struct RobustLock {
  alignas(16) unsigned char storage[64];
};

/// What `acquireRobustLock` found.
enum class RobustLockState {
  /// The caller holds the lock.
  Acquired,
  /// The caller holds the lock, which a thread that ended without releasing
  /// it held before.
  Abandoned,
  /// The system refused: the caller does not hold the lock.
  Failed,
};

/// Prepares the lock; false when the system has no room for another one (the
/// lock must then not be used or deleted).
bool initRobustLock(RobustLock& lock);
/// Blocks until the calling thread holds the lock, or until its holder has
/// ended.
RobustLockState acquireRobustLock(RobustLock& lock);
/// Releases a lock that the calling thread holds.
void releaseRobustLock(RobustLock& lock);
/// Destroys the lock; no thread may hold it.
void deleteRobustLock(RobustLock& lock);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
