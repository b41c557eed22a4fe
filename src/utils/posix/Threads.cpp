#include <orvan/utils/Threads.h>

#include <cstring>

#include "Posix.h"
#include "utils/ThreadNames.h"
#include "utils/ThreadsBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

struct NativeThread {
  pthread_t thread;
};

static_assert(sizeof(NativeThread) <= sizeof(ThreadHandle::storage),
              "pthread_t does not fit the thread-handle storage");
static_assert(alignof(NativeThread) <= alignof(ThreadHandle),
              "pthread_t needs a stricter alignment");

NativeThread load(const ThreadHandle& handle) {
  NativeThread native;
  std::memcpy(&native, handle.storage, sizeof native);
  return native;
}

/// Room for a Linux thread name without its terminator.
constexpr std::size_t threadNameLimit = 15;

/// What the new thread needs before it can call the entry.
struct Start {
  ThreadEntry entry;
  void* argument;
};

/// Runs the entry on the new thread and hands its exit code back through the
/// pthread result, where joinThread finds it.
void* trampoline(void* raw) {
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  const std::uint32_t code = start.entry(start.argument);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(code));
}

}  // namespace

namespace backend {

bool startThread(ThreadEntry entry, void* argument, ThreadHandle& handle) {
  Start* start = new Start{entry, argument};
  NativeThread native;
  // A joinable thread: waitForThread reaps it and reads its result.
  if (pthread_create(&native.thread, nullptr, trampoline, start) != 0) {
    delete start;
    return false;
  }
  std::memcpy(handle.storage, &native, sizeof native);
  return true;
}

bool waitForThread(ThreadHandle handle, std::uint32_t* exitCode) {
  void* result = nullptr;
  if (pthread_join(load(handle).thread, &result) != 0) return false;
  if (exitCode) {
    // A cancelled thread has no exit code of its own; like a killed one it reports 0.
    *exitCode = result == PTHREAD_CANCELED
                    ? 0
                    : static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(result));
  }
  return true;
}

bool killThread(ThreadHandle handle) { return pthread_cancel(load(handle).thread) == 0; }

void endThread() { pthread_exit(nullptr); }

void nameThread(ThreadHandle handle, const std::string& name) {
  // The name only helps debugging; a thread that has already ended keeps none.
  pthread_setname_np(load(handle).thread, shortenThreadName(name, threadNameLimit).c_str());
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
