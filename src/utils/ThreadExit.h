// Calls at the end of threads, for per-thread state that must be given back
// when a thread ends, whoever started it.
//
// A slot holds one value per thread, null at first; the system calls the
// slot's callback with the value on every thread that ends holding a value
// other than null. Internal to the library: the thread subsystem and the wide
// XML node pools use it. The system calls are in ThreadExitBackend.h.
#pragma once

#include <cstdint>

namespace Orvan {
namespace Core {
namespace Portable {

/// Called on the ending thread with the value that it held.
using ThreadExitCallback = void (*)(void* value);

/// Makes a slot whose callback is `callback`; slots are never freed. Throws
/// ExceptionSystem "unable to create a thread exit slot" when the system has
/// none left.
/// @note The callback must not use per-thread variables: on Windows the C
/// runtime may already have freed them. On POSIX it runs after the thread's
/// per-thread objects are destroyed; on Windows it may run before, for a
/// thread that the C runtime started. On POSIX the main thread, which ends
/// with the process, is not called back.
std::uint32_t createThreadExitSlot(ThreadExitCallback callback);

/// Stores `value` as the calling thread's value of `slot`. Throws
/// ExceptionSystem "unable to set a thread exit value" when the system
/// refuses.
void setThreadExitValue(std::uint32_t slot, void* value);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
