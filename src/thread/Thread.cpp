#include <orvan/thread/Thread.h>

#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include <deque>

namespace Orvan {
namespace Core {

namespace {

/// The indices of all Threads of the process.
struct IndexState {
  /// Guards every field below; held only for a few steps, with no other lock.
  Mutex indexMutex;
  /// The last index handed out for the first time (the first one is 1).
  std::int32_t nextIndex = 0;
  /// Indices given back, handed out again from the end.
  std::deque<std::int32_t> freeIndices;
  /// The last key drawn by a thread not started through Thread (-1, -2, ...).
  std::int32_t lastOtherKey = 0;
};

IndexState& indexState() {
  // Built on first use and never destroyed: a thread may still give its index
  // back while the process runs its exit handlers.
  static IndexState* const state = new IndexState;
  return *state;
}

/// The calling thread's index; 0 until Thread's entry sets it.
thread_local std::int32_t currentIndex = 0;
/// The key of a thread without index, 0 until its first getCurrentKey.
thread_local std::int32_t otherKey = 0;

}  // namespace

Thread::Thread(const std::string& name_)
    : name(name_), handle{}, running(false), index(-1), started(false) {}

Thread::~Thread() {
  join();
  releaseIndex();  // an index asked for with getIndex on a thread never started
}

void Thread::start() {
  join();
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
}

void Thread::join() {
  if (!started) return;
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
  if (otherKey == 0) {
    IndexState& state = indexState();
    ThreadLock lock(state.indexMutex);
    otherKey = --state.lastOtherKey;
  }
  return otherKey;
}

std::uint32_t Thread::entry(void* thread) {
  Thread* self = static_cast<Thread*>(thread);
  currentIndex = self->getIndex();
  self->run();
  self->exit();  // returns only when the thread no longer counts as running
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
