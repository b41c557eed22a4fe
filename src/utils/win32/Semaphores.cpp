/*
 * Implements counting semaphores on kernel semaphore objects, whose HANDLE lives as raw bytes in
 * the caller's storage. Creation writes those bytes, and every other call copies them back out
 * first, so a semaphore must be created before use and not used after closing.
 */
#include <orvan/utils/Semaphores.h>

#include <cstring>

#include "Win32.h"
#include "utils/SemaphoresBackend.h"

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

namespace backend {

bool createSemaphore(SemaphoreHandle& semaphore, std::int32_t initialCount, int& error) {
  HANDLE handle = CreateSemaphoreA(nullptr, initialCount, maximumSemaphoreCount, nullptr);
  if (!handle) {
    // Read at once, before another system call can replace the thread's last error; the storage
    // stays unwritten.
    error = static_cast<int>(GetLastError());
    return false;
  }
  std::memcpy(semaphore.storage, &handle, sizeof handle);
  return true;
}

bool releaseSemaphore(SemaphoreHandle& semaphore) {
  // Fails, leaving the count unchanged, when it already stands at the maximum.
  return ReleaseSemaphore(native(semaphore), 1, nullptr) != 0;
}

bool acquireSemaphore(SemaphoreHandle& semaphore) {
  return WaitForSingleObject(native(semaphore), INFINITE) == WAIT_OBJECT_0;
}

TryAcquire tryAcquireSemaphore(SemaphoreHandle& semaphore, int& error) {
  // A zero timeout only tests the count, so a busy semaphore answers WAIT_TIMEOUT without
  // blocking.
  const DWORD result = WaitForSingleObject(native(semaphore), 0);
  if (result == WAIT_OBJECT_0) return TryAcquire::taken;
  if (result == WAIT_TIMEOUT) return TryAcquire::busy;
  error = static_cast<int>(GetLastError());
  return TryAcquire::failed;
}

bool closeSemaphore(SemaphoreHandle& semaphore) { return CloseHandle(native(semaphore)) != 0; }

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
