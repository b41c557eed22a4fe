#include "utils/ThreadExit.h"

#include <orvan/diagnostics/Exception.h>

#include <type_traits>

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {

// On 64-bit Windows there is one calling convention, so the callback is handed
// to the system as it is.
static_assert(std::is_same<ThreadExitCallback, PFLS_CALLBACK_FUNCTION>::value,
              "the thread exit callback does not match the system's");

std::uint32_t createThreadExitSlot(ThreadExitCallback callback) {
  // A fiber-local slot's callback runs with the thread's value when a thread
  // that holds one ends (threads run as one fiber unless they make more).
  const DWORD slot = FlsAlloc(callback);
  if (slot == FLS_OUT_OF_INDEXES)
    ORVAN_THROW(ExceptionSystem, "unable to create a thread exit slot",
                "Orvan::Core::Portable::createThreadExitSlot");
  return slot;
}

void setThreadExitValue(std::uint32_t slot, void* value) {
  if (!FlsSetValue(slot, value))
    ORVAN_THROW(ExceptionSystem, "unable to set a thread exit value",
                "Orvan::Core::Portable::setThreadExitValue");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
