#include "utils/ModulePin.h"

#include <orvan/diagnostics/Exception.h>

#include <atomic>

#include "utils/ModulePinBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void pinLibraryModule() {
  // Pinning twice is harmless (the system counts one more reference), so
  // concurrent first calls need no lock; the flag only spares later calls the
  // system call.
  static std::atomic<bool> pinned{false};
  if (pinned.load(std::memory_order_acquire)) return;
  if (!backend::pinModule())
    ORVAN_THROW(ExceptionSystem, "unable to pin the library's module",
                "Orvan::Core::Portable::pinLibraryModule");
  pinned.store(true, std::memory_order_release);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
