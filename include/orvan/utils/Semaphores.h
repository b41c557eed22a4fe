/// @file
/// Counting semaphores of the platform layer.
///
/// A semaphore holds a count between 0 and 2147483647 (the largest signed 32-bit
/// value); posting adds one unit, waiting takes one. Its storage is opaque here:
/// each backend keeps its own semaphore object in it and checks at compile time
/// that it fits, so a SemaphoreHandle must stay where it is from initSemaphore to
/// destroySemaphore. Every failure is an ExceptionSystem. `Semaphore` is the
/// class that the rest of the library uses.
///
/// Threads: a semaphore may be posted and waited for from any number of
/// threads at once; it is created before and destroyed after every other use.
#pragma once

#include <orvan/Export.h>

#include <cstdint>

namespace Orvan {
namespace Core {
namespace Portable {

/// Room for the backend's semaphore (a system handle or a POSIX sem_t).
/// Not copyable or movable once initialised.
struct SemaphoreHandle {
  /// The backend's semaphore, opaque here.
  alignas(8) unsigned char storage[32];
};

/// The largest count that a semaphore holds.
constexpr std::int32_t maximumSemaphoreCount = 2147483647;

/// Creates the semaphore with `initialCount` units. Throws "error while
/// initializing semaphore (errno=%d)" with the system's error code when the
/// count is negative or the system refuses.
ORVAN_API void initSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount);

/// Adds one unit. Throws "semaphore post error" when the count is already at
/// the maximum, leaving it unchanged.
ORVAN_API void postSemaphore(SemaphoreHandle& semaphore);

/// Waits without time limit until a unit is available and takes it. Throws
/// "semaphore wait error" when the wait fails; a wait interrupted by a signal
/// is resumed, not reported.
ORVAN_API void waitSemaphore(SemaphoreHandle& semaphore);

/// Takes a unit if one is available at once and answers true; answers false
/// without waiting otherwise. Throws "semaphore trywait error (errno=%d)" with
/// the system's error code for any other outcome.
ORVAN_API bool trywaitSemaphore(SemaphoreHandle& semaphore);

/// Destroys the semaphore; no thread may be waiting for it. Throws "error while
/// destroying semaphore" when the system refuses.
ORVAN_API void destroySemaphore(SemaphoreHandle& semaphore);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
