#include "utils/RobustLock.h"

#include <cstring>

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

static_assert(sizeof(HANDLE) <= sizeof(RobustLock::storage),
              "a handle does not fit the robust lock's storage");

HANDLE native(const RobustLock& lock) {
  HANDLE handle;
  std::memcpy(&handle, lock.storage, sizeof handle);
  return handle;
}

}  // namespace

bool initRobustLock(RobustLock& lock) {
  // A mutex object of the kernel: when its holder ends, the next wait takes it
  // and answers WAIT_ABANDONED. Critical sections have no such notion.
  HANDLE handle = CreateMutexW(nullptr, FALSE, nullptr);
  std::memcpy(lock.storage, &handle, sizeof handle);
  return handle != nullptr;
}

RobustLockState acquireRobustLock(RobustLock& lock) {
  switch (WaitForSingleObject(native(lock), INFINITE)) {
    case WAIT_OBJECT_0:
      return RobustLockState::Acquired;
    case WAIT_ABANDONED:
      return RobustLockState::Abandoned;
    default:
      return RobustLockState::Failed;
  }
}

void releaseRobustLock(RobustLock& lock) { ReleaseMutex(native(lock)); }

void deleteRobustLock(RobustLock& lock) { CloseHandle(native(lock)); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
