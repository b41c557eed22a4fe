/*
 * Turns the backend's refusals into ExceptionSystem for thread exit slots. A slot from
 * createThreadExitSlot is shared by the threads, but setThreadExitValue touches the calling
 * thread's value alone, so each thread must store its own.
 */
#include "utils/ThreadExit.h"

#include <orvan/diagnostics/Exception.h>

#include "utils/ThreadExitBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::uint32_t createThreadExitSlot(ThreadExitCallback callback) {
  std::uint32_t slot = 0;
  if (!backend::createThreadExitSlot(callback, slot))
    ORVAN_THROW(ExceptionSystem, "unable to create a thread exit slot",
                "Orvan::Core::Portable::createThreadExitSlot");
  return slot;
}

void setThreadExitValue(std::uint32_t slot, void* value) {
  if (!backend::setThreadExitValue(slot, value))
    ORVAN_THROW(ExceptionSystem, "unable to set a thread exit value",
                "Orvan::Core::Portable::setThreadExitValue");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
