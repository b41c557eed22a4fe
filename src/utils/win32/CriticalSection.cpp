#include <orvan/utils/CriticalSection.h>

#include <new>

#include "Win32.h"
#include "utils/CriticalSectionBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CriticalSection::storage),
              "CRITICAL_SECTION does not fit the critical-section storage");
static_assert(alignof(CRITICAL_SECTION) <= alignof(CriticalSection),
              "CRITICAL_SECTION needs a stricter alignment");

CRITICAL_SECTION* native(CriticalSection& lock) {
  return std::launder(reinterpret_cast<CRITICAL_SECTION*>(lock.storage));
}

/// Attempts of EnterCriticalSection on another processor's section before it
/// blocks; the POSIX backend spins as long.
constexpr DWORD spinCount = 100;

}  // namespace

void initCriticalSection(CriticalSection& lock) {
  // Cannot fail since Windows Vista.
  InitializeCriticalSectionAndSpinCount(new (lock.storage) CRITICAL_SECTION, spinCount);
}

void enterCriticalSection(CriticalSection& lock) { EnterCriticalSection(native(lock)); }

void leaveCriticalSection(CriticalSection& lock) { LeaveCriticalSection(native(lock)); }

void deleteCriticalSection(CriticalSection& lock) { DeleteCriticalSection(native(lock)); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
