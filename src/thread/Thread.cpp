#include <orvan/thread/Thread.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/HostKeys.h"
#include "thread/RunningThread.h"
#include "thread/ReportFailure.h"
#include "utils/ModulePin.h"
#include "utils/ThreadExit.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <set>
#include <vector>

namespace Orvan {
namespace Core {

namespace {

/// The last key of the host keys' range: keys run from -1 down to this one.
constexpr std::int32_t lastHostKeyOfRange = std::numeric_limits<std::int32_t>::min();

/// The indices of all Threads of the process, and the keys of the other
/// threads.
struct IndexState {
  /// Guards every field below; held only for a few steps, with no other lock.
  Mutex indexMutex;
  /// The last index handed out for the first time (the first one is 1).
  std::int32_t nextIndex = 0;
  /// Indices given back, handed out again from the end.
  std::deque<std::int32_t> freeIndices;
  /// The last host key handed out for the first time (-1, -2, ...; 0 before
  /// the first). Past the end of the range it starts again from -1, skipping
  /// the keys still held.
  std::int32_t lastHostKey = 0;
  /// Host keys given back by threads that ended, handed out again from the
  /// end.
  std::vector<std::int32_t> freeHostKeys;
  /// The host keys held by live threads.
  std::set<std::int32_t> heldHostKeys;
};

IndexState& indexState() {
  // Built on first use and never destroyed: a thread may still give its index
  // back while the process runs its exit handlers.
  static IndexState* const state = new IndexState;
  return *state;
}

/// The calling thread's index; 0 until Thread's entry sets it.
thread_local std::int32_t currentIndex = 0;
/// The Thread whose `run` the calling thread is running; null on other
/// threads and once that Thread has been destroyed from its own `run`.
thread_local Thread* runningThread = nullptr;
/// The key of a thread without index, 0 until its first getCurrentKey.
thread_local std::int32_t hostKey = 0;

std::int32_t drawHostKey() {
  IndexState& state = indexState();
  ThreadLock lock(state.indexMutex);
  std::int32_t key;
  if (!state.freeHostKeys.empty()) {
    key = state.freeHostKeys.back();
    state.freeHostKeys.pop_back();
  } else {
    // Every key handed out before is held (or was given back, and none is):
    // a held key is skipped. There are more keys than threads can live at
    // once, so a free one is found.
    do {
      key = state.lastHostKey == lastHostKeyOfRange ? -1 : state.lastHostKey - 1;
      state.lastHostKey = key;
    } while (state.heldHostKeys.count(key) != 0);
  }
  state.heldHostKeys.insert(key);
  return key;
}

void giveHostKeyBack(std::int32_t key) {
  IndexState& state = indexState();
  ThreadLock lock(state.indexMutex);
  state.heldHostKeys.erase(key);
  state.freeHostKeys.push_back(key);
}

/// Called as a thread with a host key ends, with the key as its value; it
/// must not touch the thread's per-thread variables (see ThreadExit.h).
void giveHostKeyBackAtExit(void* value) {
  giveHostKeyBack(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(value)));
}

/// The slot through which threads with a host key give it back as they end.
std::uint32_t hostKeySlot() {
  static const std::uint32_t slot = Portable::createThreadExitSlot(&giveHostKeyBackAtExit);
  return slot;
}

}  // namespace

void setLastHostKey(std::int32_t key) {
  IndexState& state = indexState();
  ThreadLock lock(state.indexMutex);
  state.lastHostKey = key;
}

Thread::Thread(const std::string& name_)
    : name(name_), handle{}, running(false), index(-1), started(false) {}

Thread::~Thread() {
  // A destructor that throws ends the process. A thread that cannot be joined
  // (one destroyed from its own run cannot wait for itself) is logged and left
  // to end on its own.
  const bool ownThread = runningThread == this;
  logFailureOf([&] { join(); }, "Orvan::Core::Thread::~Thread", __FILE__, __LINE__);
  if (ownThread) {
    // The rest of the thread must not touch this object, nor the per-thread
    // values of the index given back below.
    runningThread = nullptr;
    currentIndex = 0;
  }
  releaseIndex();  // also an index asked for with getIndex on a thread never started
}

void Thread::start() {
  join();
  // A thread of the library runs the library's code until it ends, and the job
  // pool's workers end only with the process: a host that unloads the plugin
  // holding the library must not unmap that code under them.
  Portable::pinLibraryModule();
  running.store(true);
  started = true;
  try {
    handle = Portable::createThread(&Thread::entry, this);
  } catch (...) {
    started = false;
    running.store(false);
    throw;
  }
  if (!name.empty()) Portable::setThreadName(handle, name);
  // The last touch of this object here: `run`, which may destroy it, begins
  // only after this post.
  launched.post();
}

void Thread::join() {
  if (!started) return;
  // Waiting for oneself never ends: refused here on every system, before the
  // system is asked (the thread sanitizer loses track of a thread whose
  // self-join POSIX refused, and fails its later real join).
  if (runningThread == this)
    ORVAN_THROW(ExceptionSystem, "unable to join a thread", "Orvan::Core::Thread::join");
  Portable::joinThread(handle);
  started = false;
  handle = Portable::ThreadHandle{};
  // A thread that was terminated still held its index until now.
  releaseIndex();
  running.store(false);
}

void Thread::terminate() {
  if (!running.load()) return;
  Portable::terminateThread(handle);
  // The index stays taken until join reaps the thread: on POSIX the thread
  // runs on until its next cancellation point.
  running.store(false);
}

void Thread::exit() {
  if (!running.load()) return;
  // From here on the thread holds no index. Code that still runs on it while
  // it ends (destructors on POSIX) must not reach the per-thread values of the
  // thread that receives the index next.
  currentIndex = 0;
  releaseIndex();
  // The owner may see the thread as ended from here on; it still waits for the
  // operating-system thread before it destroys this object.
  running.store(false);
  Portable::exitThread();
}

std::int32_t Thread::getIndex() {
  IndexState& state = indexState();
  ThreadLock lock(state.indexMutex);
  if (index == -1) {
    if (!state.freeIndices.empty()) {
      index = state.freeIndices.back();
      state.freeIndices.pop_back();
    } else {
      index = ++state.nextIndex;
    }
  }
  return index;
}

std::int32_t Thread::getCurrentIndex() { return currentIndex; }

std::int32_t Thread::getCurrentKey() {
  if (currentIndex > 0) return currentIndex;
  if (hostKey == 0) {
    const std::uint32_t slot = hostKeySlot();
    const std::int32_t key = drawHostKey();
    try {
      Portable::setThreadExitValue(slot, reinterpret_cast<void*>(static_cast<std::intptr_t>(key)));
    } catch (...) {
      giveHostKeyBack(key);
      throw;
    }
    hostKey = key;
  }
  return hostKey;
}

std::string runningThreadName() { return std::string(runningThreadNameView()); }

std::string_view runningThreadNameView() {
  return runningThread ? std::string_view(runningThread->getName()) : std::string_view();
}

std::uint32_t Thread::entry(void* thread) {
  Thread* self = static_cast<Thread*>(thread);
  self->launched.wait();  // until start no longer uses the object
  runningThread = self;
  currentIndex = self->getIndex();
  self->run();
  // exit returns only when the thread no longer counts as running. A Thread
  // destroyed by its own run is not touched again.
  if (runningThread == self) self->exit();
  runningThread = nullptr;
  currentIndex = 0;
  return 0;
}

void Thread::releaseIndex() {
  IndexState& state = indexState();
  ThreadLock lock(state.indexMutex);
  if (index != -1) {
    state.freeIndices.push_back(index);
    index = -1;
  }
}

}  // namespace Core
}  // namespace Orvan
