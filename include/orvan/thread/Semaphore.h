// A counting semaphore.
//
// `post` adds one unit, `wait` takes one. The count never exceeds 2147483647;
// a post beyond it throws. Any number of threads may post and wait at once;
// no thread may still be waiting when the semaphore is destroyed. Failures of
// the system are thrown as ExceptionSystem, except by the destructor, which
// logs them.
#pragma once

#include <orvan/Export.h>
#include <orvan/utils/Semaphores.h>

#include <cstdint>

namespace Orvan {
namespace Core {

class ORVAN_API Semaphore {
 public:
  /// Creates the semaphore with `initialCount` units (0 to 2147483647).
  explicit Semaphore(std::int32_t initialCount = 0);
  /// Destroys the semaphore. Never throws: a failure of the system is logged
  /// (Exception::report and Log::error) and the destruction goes on.
  virtual ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  /// Adds one unit, waking one waiting thread if there is one.
  void post();

  /// Blocking: waits without time limit for a unit, takes it and answers true.
  /// Not blocking: takes a unit if one is available at once and answers true,
  /// answers false otherwise, without waiting.
  bool wait(bool blocking = true);

 private:
  Portable::SemaphoreHandle handle;
};

}  // namespace Core
}  // namespace Orvan
