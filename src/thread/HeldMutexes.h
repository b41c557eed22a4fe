// How many Mutexes the calling thread holds, counting each level of a
// re-entrant hold.
//
// The job pool asks before a wait from inside a job: other threads do not help
// with a wait whose thread holds a Mutex (see Parallel.h).
#pragma once

#include <cstdint>

namespace Orvan {
namespace Core {

/// The levels of Mutex that the calling thread holds now.
std::int32_t heldMutexes();

}  // namespace Core
}  // namespace Orvan
