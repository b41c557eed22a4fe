/// @file
/// Threads of the library, each holding a small integer index.
///
/// A class derives from Thread and supplies `run`, the work of one
/// operating-system thread that `start` creates. While it runs, the thread holds
/// an index: the first index ever handed out is 1, and an index that is given
/// back is handed out again before any new one, last given back first. No two
/// threads hold the same index at once. Threads not started through Thread (the
/// host's main thread among them) have index 0.
///
/// Every operating-system thread that `start` created is reaped exactly once, by
/// `join` or by the destructor, however it ended, so no handle and no thread is
/// left behind. A class whose `run` uses its own members must call `join` in its
/// own destructor: the base destructor runs after the derived members are gone.
///
/// Threads: `start`, `join`, `terminate` and the destructor belong to the
/// owning side and are called from one thread at a time, never from the thread
/// itself; `exit` is called only by the thread itself, from inside `run`.
/// `isRunning`, `getIndex` and `getName` may be called from either side, and
/// `getCurrentIndex` and `getCurrentKey` from any thread, each about itself.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/utils/Threads.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

/// One operating-system thread that runs `run`, with a small index.
class ORVAN_API Thread {
 public:
  /// An idle thread: not running, no index. `name` (may be empty) is given to
  /// the operating-system thread for debuggers.
  explicit Thread(const std::string& name = std::string());

  /// Waits for the operating-system thread to end if one was started and not
  /// yet reaped, reaps it and gives the index back. Never throws: a failure is
  /// logged (Exception::report and Log::error) and the destruction goes on. A
  /// Thread destroyed from its own `run` cannot wait for itself: the refused
  /// join is logged, the index is given back at once (the thread reports 0
  /// from then on) and the operating-system thread ends on its own, without
  /// touching the object again, and is never reaped.
  virtual ~Thread();

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  /// Starts the operating-system thread, which allocates the index and calls
  /// `run`. A thread of an earlier start that nobody joined is joined first
  /// (this waits if it still runs). When the system cannot create the thread,
  /// throws "error while creating a new thread" and the Thread stays not
  /// running. The first start in the process pins the module that holds the
  /// library (a plugin, the shared library), which then stays loaded until the
  /// process ends, so that unloading it cannot unmap the code under a running
  /// thread; when the system refuses, throws ExceptionSystem "unable to pin
  /// the library's module" and the Thread stays not running.
  void start();

  /// Waits without time limit for the operating-system thread to end, reaps it
  /// and gives its index back. Returns at once for a thread that was never
  /// started or is already joined. Throws "unable to join a thread" when called
  /// from the thread itself.
  void join();

  /// Kills a running thread; returns at once if it is not running. It counts as
  /// not running at once, and its index is given back when `join` or the
  /// destructor reaps it.
  /// @note On Windows the thread stops wherever it is. On POSIX it is cancelled:
  /// it ends at its next cancellation point (a semaphore wait is one),
  /// unwinding its stack; until then it still runs. A `catch (...)` that the
  /// unwinding passes must rethrow, or the process aborts.
  void terminate();

  /// Ends the calling thread at once, from inside `run`: the index is given
  /// back, the thread counts as not running, and the code after the call never
  /// runs. Does nothing when the thread is not running.
  /// @note On POSIX the stack of `run` unwinds, so its destructors run (the
  /// thread then reports index 0); on Windows they do not run.
  void exit();

  /// The thread's index, allocated on the first call; -1 is never returned.
  std::int32_t getIndex();

  /// True from `start` until the thread has ended through `exit` (or the end
  /// of `run`), has been terminated or has been joined.
  bool isRunning() const { return running.load(); }

  /// The name given at construction.
  const std::string& getName() const { return name; }

  /// The index of the calling thread: its Thread's index while `run` works,
  /// 0 on threads not started through Thread.
  static std::int32_t getCurrentIndex();

  /// A key that tells the calling thread apart from every other live thread,
  /// for values kept per thread: the thread's index (positive) on a thread
  /// started through Thread, and on any other thread a negative key of its
  /// own, drawn on its first call. Such a key is given back when its thread
  /// ends and handed to the next thread that draws one (the last given back
  /// first), as indices are; so the keys in use stay as few as the most
  /// threads alive at once.
  /// @note The key is given back once the thread's own code has returned: on
  /// POSIX after its per-thread (`thread_local`) objects are destroyed, on
  /// Windows possibly before, so their destructors must not rely on values
  /// kept per thread there.
  static std::int32_t getCurrentKey();

 protected:
  /// The work of the thread.
  virtual void run() = 0;

 private:
  static std::uint32_t entry(void* thread);
  void releaseIndex();

  std::string name;
  Portable::ThreadHandle handle;
  /// Written by the thread in `exit` and by the owning side; read by both.
  std::atomic<bool> running;
  /// -1 when no index is held; guarded by the library's index mutex.
  std::int32_t index;
  /// An operating-system thread was started and is not yet reaped; only the
  /// owning side reads and writes it.
  bool started;
  /// Posted by `start` once it no longer touches the object; the new thread
  /// waits for it before `run`, which may destroy the object.
  Semaphore launched;
};

}  // namespace Core
}  // namespace Orvan
