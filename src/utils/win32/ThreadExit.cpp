#include <type_traits>

#include "Win32.h"
#include "utils/ThreadExitBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

// On 64-bit Windows there is one calling convention, so the callback is handed
// to the system as it is.
static_assert(std::is_same<ThreadExitCallback, PFLS_CALLBACK_FUNCTION>::value,
              "the thread exit callback does not match the system's");

bool createThreadExitSlot(ThreadExitCallback callback, std::uint32_t& slot) {
  // A fiber-local slot's callback runs with the thread's value when a thread
  // that holds one ends (threads run as one fiber unless they make more).
  const DWORD allocated = FlsAlloc(callback);
  if (allocated == FLS_OUT_OF_INDEXES) return false;
  slot = allocated;
  return true;
}

bool setThreadExitValue(std::uint32_t slot, void* value) { return FlsSetValue(slot, value) != 0; }

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
