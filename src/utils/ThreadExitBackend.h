// What each backend of the platform layer provides for calls at the end of
// threads. The portable ThreadExit.cpp defines the functions of ThreadExit.h
// on these and words the failures; posix/ThreadExit.cpp and
// win32/ThreadExit.cpp make the system calls. No function here throws.
#pragma once

#include <cstdint>

#include "utils/ThreadExit.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Makes a slot whose callback is `callback` into `slot`; false when the
/// system has none left.
bool createThreadExitSlot(ThreadExitCallback callback, std::uint32_t& slot);

/// Stores `value` as the calling thread's value of `slot`; false when the
/// system refuses.
bool setThreadExitValue(std::uint32_t slot, void* value);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
