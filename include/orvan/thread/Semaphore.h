/// @file
/// A counting semaphore.
///
/// `post` adds one unit, `wait` takes one. The count never exceeds 2147483647;
/// a post beyond it throws. Failures of the system are thrown as
/// ExceptionSystem, except by the destructor, which logs them.
///
/// The units are counted in user space: a post or a take that finds no thread
/// asleep never calls the system, and a blocking wait spins briefly on that
/// count before it sleeps on the system semaphore. The system semaphore only
/// hands units to threads that sleep. A post or a wait is thus as cheap on
/// Windows, where each system call on a semaphore enters the kernel, as on
/// Linux.
///
/// Threads: any number of threads may post and wait at once; no thread may
/// still be waiting when the semaphore is destroyed.
#pragma once

#include <orvan/Export.h>
#include <orvan/utils/Semaphores.h>

#include <atomic>
#include <cstdint>

namespace Orvan {
namespace Core {

/// A counting semaphore that counts in user space.
class ORVAN_API Semaphore {
 public:
  /// Creates the semaphore with `initialCount` units (0 to 2147483647).
  /// Throws ExceptionSystem "error while initializing semaphore (errno=%d)"
  /// for a negative count or when the system refuses.
  explicit Semaphore(std::int32_t initialCount = 0);
  /// Destroys the semaphore. Never throws: a failure of the system is logged
  /// (Exception::report and Log::error) and the destruction goes on.
  virtual ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  /// Adds one unit, waking one waiting thread if there is one. Throws
  /// ExceptionSystem "semaphore post error", changing nothing, when the count
  /// is already 2147483647.
  void post();

  /// Blocking: waits without time limit for a unit, takes it and answers true.
  /// Not blocking: takes a unit if one is available at once and answers true,
  /// answers false otherwise, without waiting.
  bool wait(bool blocking = true);

 private:
  /// The units when positive; when negative, minus the number of threads
  /// that sleep on `handle` or are about to, each waiting for a post.
  std::atomic<std::int32_t> count;
  /// Where waiting threads sleep; it holds a unit only between the post meant
  /// for a sleeping thread and that thread's waking.
  Portable::SemaphoreHandle handle;
};

}  // namespace Core
}  // namespace Orvan
