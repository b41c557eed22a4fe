// The keys of threads not started through Thread ("host threads").
//
// Thread::getCurrentKey gives such a thread a negative key on its first call
// and takes it back when the thread ends, to hand it to the next host thread.
#pragma once

#include <orvan/Export.h>

#include <cstdint>

namespace Orvan {
namespace Core {

/// Test hook: makes `key` (negative, or 0 for none yet) the last host key
/// handed out for the first time, so that new keys are drawn from just below
/// it, to the end of the range and then from -1 again.
ORVAN_API void setLastHostKey(std::int32_t key);

}  // namespace Core
}  // namespace Orvan
