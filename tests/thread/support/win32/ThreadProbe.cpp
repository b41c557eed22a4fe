/*
 * Answers the thread probes through the Win32 API, with the thread's id as its token. The probes
 * for failing thread creation and for interrupting a thread do nothing here and answer false.
 */
#include "thread/support/ThreadProbe.h"

#include "support/win32/Windows.h"

namespace Orvan {
namespace Testing {

std::string currentThreadName() {
  using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time, so the program still starts where kernel32.dll has no such export; the
  // name is then empty.
  FARPROC address = kernel ? GetProcAddress(kernel, "GetThreadDescription") : nullptr;
  auto describe =
      reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(address));
  if (!describe) return std::string();
  PWSTR description = nullptr;
  if (!SUCCEEDED(describe(GetCurrentThread(), &description))) return std::string();
  std::string result;
  const int size = WideCharToMultiByte(CP_UTF8, 0, description, -1, nullptr, 0, nullptr, nullptr);
  if (size > 1) {
    // The size counts the terminating zero: for "pool" it is 5, the second call writes 5 bytes,
    // and the last one is cut off.
    result.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, description, -1, &result[0], size, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size - 1));
  }
  LocalFree(description);
  return result;
}

bool setThreadCreationFailing(bool) { return false; }

std::uintptr_t currentThreadToken() { return GetCurrentThreadId(); }

bool waitForThreadEnd(std::uintptr_t token) {
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, static_cast<DWORD>(token));
  if (!thread) return false;
  const bool ended = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

bool interruptThread(std::uintptr_t) { return false; }

}  // namespace Testing
}  // namespace Orvan
