#include <orvan/thread/Mutex.h>

#include "thread/HeldMutexes.h"

namespace Orvan {
namespace Core {

namespace {

/// The levels of Mutex that the calling thread holds. Trivially destructible,
/// so it stays usable while the thread ends.
thread_local std::int32_t heldCount = 0;

}  // namespace

std::int32_t heldMutexes() { return heldCount; }

Mutex::Mutex() { Portable::initCriticalSection(section); }

Mutex::~Mutex() { Portable::deleteCriticalSection(section); }

void Mutex::lock() {
  Portable::enterCriticalSection(section);
  ++heldCount;
}

void Mutex::unlock() {
  --heldCount;
  Portable::leaveCriticalSection(section);
}

}  // namespace Core
}  // namespace Orvan
