#include "utils/ThreadExit.h"

#include <orvan/diagnostics/Exception.h>

#include <type_traits>

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {

static_assert(std::is_convertible<pthread_key_t, std::uint32_t>::value &&
                  sizeof(pthread_key_t) <= sizeof(std::uint32_t),
              "a thread-specific key does not fit the slot number");

std::uint32_t createThreadExitSlot(ThreadExitCallback callback) {
  // A key's destructor runs with the thread's value when a thread that holds
  // one ends, after the thread's C++ per-thread objects are destroyed.
  pthread_key_t key;
  if (pthread_key_create(&key, callback) != 0)
    ORVAN_THROW(ExceptionSystem, "unable to create a thread exit slot",
                "Orvan::Core::Portable::createThreadExitSlot");
  return static_cast<std::uint32_t>(key);
}

void setThreadExitValue(std::uint32_t slot, void* value) {
  if (pthread_setspecific(static_cast<pthread_key_t>(slot), value) != 0)
    ORVAN_THROW(ExceptionSystem, "unable to set a thread exit value",
                "Orvan::Core::Portable::setThreadExitValue");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
