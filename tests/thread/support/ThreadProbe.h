// What thread tests need to see or provoke in the operating system. The files
// under posix/ and win32/ are the only thread test sources that include system
// headers.
#pragma once

#include <cstdint>
#include <string>

namespace Orvan {
namespace Testing {

/// The calling thread's name as debuggers and system tools see it; empty when
/// the system keeps none.
std::string currentThreadName();

/// Makes every later thread creation of the process fail (`failing` true) or
/// work again (false). Answers false when this system offers no way to do it.
bool setThreadCreationFailing(bool failing);

/// A token for the calling thread, for interruptThread.
std::uintptr_t currentThreadToken();

/// Waits until the thread of `token` (currentThreadToken) has ended, for a
/// thread that no one joins, and reaps it where the system keeps ended threads
/// until they are joined. Answers false when the system does not know it.
bool waitForThreadEnd(std::uintptr_t token);

/// Interrupts whatever system call the thread is blocked in with a signal whose
/// handler does nothing, and returns once the handler has run. Answers false,
/// doing nothing, when the system has no such signals or when the handler could
/// not run at once (under the thread sanitizer).
bool interruptThread(std::uintptr_t token);

}  // namespace Testing
}  // namespace Orvan
