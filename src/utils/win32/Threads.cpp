#include <orvan/utils/Threads.h>

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "Win32.h"
#include "utils/ThreadsBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

struct NativeThread {
  HANDLE handle;
  DWORD id;
};

static_assert(sizeof(NativeThread) <= sizeof(ThreadHandle::storage),
              "the thread handle and identifier do not fit the thread-handle storage");
static_assert(alignof(NativeThread) <= alignof(ThreadHandle),
              "the thread handle needs a stricter alignment");
// On 64-bit Windows there is one calling convention, so the entry is handed to
// the C runtime as it is.
static_assert(std::is_same<ThreadEntry, _beginthreadex_proc_type>::value,
              "the thread entry does not match the C runtime's");

NativeThread load(const ThreadHandle& handle) {
  NativeThread native;
  std::memcpy(&native, handle.storage, sizeof native);
  return native;
}

/// The exception through which a debugger learns a thread's name.
constexpr DWORD threadNameException = 0x406D1388;

/// The record that travels with that exception, laid out as debuggers read it.
#pragma pack(push, 8)
struct ThreadNameRecord {
  DWORD type;      // always 0x1000
  LPCSTR name;     // the name, 8-bit text
  DWORD threadId;  // the thread to name
  DWORD flags;     // reserved, 0
};
#pragma pack(pop)

/// Accepts and discards the naming exception when no debugger took it first.
LONG CALLBACK continuePastThreadName(EXCEPTION_POINTERS* exception) {
  return exception->ExceptionRecord->ExceptionCode == threadNameException
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

void announceToDebugger(DWORD threadId, const std::string& name) {
  ThreadNameRecord record{0x1000, name.c_str(), threadId, 0};
  // The handler stands in for the structured exception block that this
  // compiler lacks; without it the raise would end the process.
  PVOID handler = AddVectoredExceptionHandler(1, continuePastThreadName);
  if (!handler) return;
  RaiseException(threadNameException, 0, sizeof(record) / sizeof(ULONG_PTR),
                 reinterpret_cast<const ULONG_PTR*>(&record));
  RemoveVectoredExceptionHandler(handler);
}

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

/// SetThreadDescription where kernel32 has it (Windows 10 1607 and later);
/// the mingw headers do not declare it.
SetThreadDescriptionFunction setThreadDescription() {
  static const SetThreadDescriptionFunction function = [] {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC address = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(address));
  }();
  return function;
}

}  // namespace

namespace backend {

bool startThread(ThreadEntry entry, void* argument, ThreadHandle& handle) {
  unsigned id = 0;
  const std::uintptr_t started = _beginthreadex(nullptr, 0, entry, argument, 0, &id);
  if (started == 0) return false;
  const NativeThread native{reinterpret_cast<HANDLE>(started), id};
  std::memcpy(handle.storage, &native, sizeof native);
  return true;
}

bool waitForThread(ThreadHandle handle, std::uint32_t* exitCode) {
  const NativeThread native = load(handle);
  // Waiting for oneself never ends; refuse it as POSIX does.
  if (native.id == GetCurrentThreadId()) return false;
  if (WaitForSingleObject(native.handle, INFINITE) != WAIT_OBJECT_0) return false;
  if (exitCode) {
    DWORD code = 0;
    if (!GetExitCodeThread(native.handle, &code)) {
      CloseHandle(native.handle);  // the thread has ended; do not leak its handle
      return false;
    }
    *exitCode = code;
  }
  // The release's own failure is reported, so the handle is closed by hand.
  return CloseHandle(native.handle) != 0;
}

bool killThread(ThreadHandle handle) { return TerminateThread(load(handle).handle, 0) != 0; }

void endThread() { _endthreadex(0); }

void nameThread(ThreadHandle handle, const std::string& name) {
  const NativeThread native = load(handle);
  announceToDebugger(native.id, name);
  if (SetThreadDescriptionFunction describe = setThreadDescription()) {
    try {
      // The result is not checked: naming reports no failure.
      describe(native.handle, win32::widen(name).c_str());
    } catch (const std::range_error&) {
      // Text that is not UTF-8 has no wide form; the debugger has the name.
    }
  }
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
