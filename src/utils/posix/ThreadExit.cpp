#include <type_traits>

#include "Posix.h"
#include "utils/ThreadExitBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

static_assert(std::is_convertible<pthread_key_t, std::uint32_t>::value &&
                  sizeof(pthread_key_t) <= sizeof(std::uint32_t),
              "a thread-specific key does not fit the slot number");

bool createThreadExitSlot(ThreadExitCallback callback, std::uint32_t& slot) {
  // A key's destructor runs with the thread's value when a thread that holds
  // one ends, after the thread's C++ per-thread objects are destroyed.
  pthread_key_t key;
  if (pthread_key_create(&key, callback) != 0) return false;
  slot = static_cast<std::uint32_t>(key);
  return true;
}

bool setThreadExitValue(std::uint32_t slot, void* value) {
  return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
