// What each backend of the platform layer provides for counting semaphores.
// The portable Semaphores.cpp defines the public functions of
// <orvan/utils/Semaphores.h> on these and builds the messages;
// posix/Semaphores.cpp and win32/Semaphores.cpp make the system calls and keep
// their semaphore in the handle's opaque storage, checked with a
// static_assert. No function here throws.
#pragma once

#include <orvan/utils/Semaphores.h>

#include <cstdint>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Creates the semaphore in `semaphore`'s storage with `initialCount` units
/// (at most maximumSemaphoreCount); false with the system's code in `error`
/// when the system refuses (a negative count is refused).
bool createSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount, int& error);

/// Adds one unit; false when the system refuses (the count is at the maximum).
bool releaseSemaphore(SemaphoreHandle& semaphore);

/// Waits without time limit for a unit and takes it, resuming a wait that a
/// signal interrupts; false when the wait fails.
bool acquireSemaphore(SemaphoreHandle& semaphore);

/// How taking a unit without waiting went.
enum class TryAcquire { taken, busy, failed };

/// Takes a unit when one is there at once; `error` gets the system's code when
/// the answer is `failed`.
TryAcquire tryAcquireSemaphore(SemaphoreHandle& semaphore, int& error);

/// Destroys the semaphore; false when the system refuses.
bool closeSemaphore(SemaphoreHandle& semaphore);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
