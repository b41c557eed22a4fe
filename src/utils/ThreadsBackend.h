// What each backend of the platform layer provides for threads. The portable
// Threads.cpp defines the public functions of <orvan/utils/Threads.h> on
// these and builds the messages; posix/Threads.cpp and win32/Threads.cpp make
// the system calls and keep their thread in the handle's opaque storage,
// checked with a static_assert. No function here throws a library exception.
#pragma once

#include <orvan/utils/Threads.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Starts a joinable thread that runs `entry(argument)`, with the default stack
/// size, into `handle`; false when the system cannot create it.
bool startThread(ThreadEntry entry, void* argument, ThreadHandle& handle);

/// Waits for the thread to end, reads its exit code into `exitCode` when one is
/// asked for (0 for a killed or cancelled thread) and releases it; false when
/// the wait, the reading or the release fails, or the thread is the caller's
/// own. The thread is released on every path once it has ended.
bool waitForThread(ThreadHandle handle, std::uint32_t* exitCode);

/// Asks the system to kill the thread (on POSIX: to cancel it); false when it
/// refuses.
bool killThread(ThreadHandle handle);

/// Ends the calling thread with exit code 0.
[[noreturn]] void endThread();

/// Gives the thread `name` where the system and its debuggers keep one,
/// shortened to the system's limit; reports no failure.
void nameThread(ThreadHandle handle, const std::string& name);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
