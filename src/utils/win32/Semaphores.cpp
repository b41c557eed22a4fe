#include <orvan/utils/Semaphores.h>

#include <orvan/diagnostics/Exception.h>

#include <cstring>

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

static_assert(sizeof(HANDLE) <= sizeof(SemaphoreHandle::storage),
              "HANDLE does not fit the semaphore storage");
static_assert(alignof(HANDLE) <= alignof(SemaphoreHandle), "HANDLE needs a stricter alignment");

HANDLE native(const SemaphoreHandle& semaphore) {
  HANDLE handle;
  std::memcpy(&handle, semaphore.storage, sizeof handle);
  return handle;
}

}  // namespace

void initSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount) {
  HANDLE handle = CreateSemaphoreA(nullptr, initialCount, maximumSemaphoreCount, nullptr);
  if (!handle) {
    const DWORD error = GetLastError();
    ORVAN_THROW(ExceptionSystem, "error while initializing semaphore (errno=%d)",
                "Orvan::Core::Portable::initSemaphore", static_cast<int>(error));
  }
  std::memcpy(semaphore.storage, &handle, sizeof handle);
}

void postSemaphore(SemaphoreHandle& semaphore) {
  if (!ReleaseSemaphore(native(semaphore), 1, nullptr))
    ORVAN_THROW(ExceptionSystem, "semaphore post error", "Orvan::Core::Portable::postSemaphore");
}

void waitSemaphore(SemaphoreHandle& semaphore) {
  if (WaitForSingleObject(native(semaphore), INFINITE) != WAIT_OBJECT_0)
    ORVAN_THROW(ExceptionSystem, "semaphore wait error", "Orvan::Core::Portable::waitSemaphore");
}

bool trywaitSemaphore(SemaphoreHandle& semaphore) {
  const DWORD result = WaitForSingleObject(native(semaphore), 0);
  if (result == WAIT_OBJECT_0) return true;
  if (result == WAIT_TIMEOUT) return false;
  const DWORD error = GetLastError();
  ORVAN_THROW(ExceptionSystem, "semaphore trywait error (errno=%d)",
              "Orvan::Core::Portable::trywaitSemaphore", static_cast<int>(error));
}

void destroySemaphore(SemaphoreHandle& semaphore) {
  if (!CloseHandle(native(semaphore)))
    ORVAN_THROW(ExceptionSystem, "error while destroying semaphore",
                "Orvan::Core::Portable::destroySemaphore");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
