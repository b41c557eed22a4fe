/// @file
/// Parallel work: callbacks run on a process-wide pool of worker threads.
///
/// ```cpp
/// class Square : public Parallel::CallBack {
///  public:
///   explicit Square(double& value_) : value(value_) {}
///   void call() override { value *= value; }
///  private:
///   double& value;
/// };
///
/// Parallel parallel;
/// for (double& value : values) parallel.add(new Square(value));
/// parallel.wait();  // or let `parallel` go out of scope
/// ```
///
/// A callback handed to `add` becomes a Parallel::Job that the Parallel owns,
/// queued on the one Parallel::Pool of the process. Workers take recently
/// queued jobs first (a single worker always the newest); a thread that waits
/// for a Parallel runs that Parallel's own jobs that no worker has started yet,
/// oldest first, so it is never idle while its work is still queued. An
/// exception that escapes a callback is logged and the job counts as finished.
/// A job's storage is recycled within its Parallel, and a small lambda is kept
/// in it, so that a job added after earlier ones costs no allocation.
///
/// For "this, for every item of a range", `forEach` does the splitting:
///
/// ```cpp
/// Parallel::forEach(values.begin(), values.end(), [](double& value) { value *= value; });
/// Parallel::forEach(0, count, [&](int i) { out[i] = f(in[i]); });
/// ```
///
/// The calling thread takes part and can finish the range alone, so a loop may
/// run inside a job or inside another loop; it returns the failures of its
/// items as `getFailures` lists a round's.
///
/// Ownership: the job owns its callback and deletes it with itself. With
/// `autoDelete` a job is deleted as soon as it has run; otherwise the Parallel
/// deletes its jobs when it is destroyed, after it has waited for them.
///
/// Threads: `add` and `wait` may be called from any thread. Inside a job only
/// `add` may be called on the job's own Parallel: a job may add more work to
/// it, but `wait` from there (also from a job that such a job waits for on the
/// same thread) is refused, since the job would wait for itself. A job may
/// still create, fill and wait for a Parallel of its own. `wait` returns only
/// once every job added before it, and every job that those added, has
/// finished, also while other threads wait for the same Parallel. The settings
/// (`setProgress`, `setAutoDelete`, `setProgressEnabled`) are made before the
/// jobs that they concern are added. A Parallel must not be destroyed while
/// another thread still adds to it or waits for it, nor from inside one of its
/// own jobs.
#pragma once

#include <orvan/Export.h>
#include <orvan/template/DoubleLinkedListElement.h>
#include <orvan/thread/Mutex.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadSafe.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orvan {
namespace Core {

class ParallelProgress;
class JobStorage;

/// A set of jobs on the process-wide pool, waited for together.
class ORVAN_API Parallel : public ThreadSafe {
  /// A thread blocked in `wait`, defined with the other private members.
  struct Waiter;

 public:
  class Pool;

  /// A piece of work. Created with `new` and handed to `add`, which makes it
  /// owned by its job.
  class ORVAN_API CallBack {
   public:
    /// Does the work, on a worker or on a thread that waits for the Parallel.
    virtual void call() = 0;
    virtual ~CallBack();
  };

 private:
  /// Whether `add(Callable&&)` takes a `Callable`: something that can be
  /// called with no argument and does not convert to a CallBack pointer (nor
  /// to the unique_ptr form).
  template <typename Callable>
  struct IsJobCallable
      : std::integral_constant<
            bool, !std::is_convertible<Callable, CallBack*>::value &&
                      !std::is_convertible<Callable, std::unique_ptr<CallBack>>::value &&
                      std::is_invocable<typename std::decay<Callable>::type&>::value> {};

  /// The callback that carries a callable.
  template <typename Function>
  class CallableCallBack final : public CallBack {
   public:
    template <typename Argument>
    explicit CallableCallBack(Argument&& argument) : function(std::forward<Argument>(argument)) {}
    void call() override { function(); }

   private:
    Function function;
  };

 public:
  /// One callback of one Parallel on its way through the pool. Queued jobs are
  /// linked through `previous` and `next`, newest first.
  class ORVAN_API Job : public DoubleLinkedListElement<Job> {
   public:
    /// A job of `owner` that owns `callback`; not yet listed or queued.
    Job(Parallel* owner, CallBack* callback, bool autoDelete);
    /// Deletes the callback.
    ~Job() override;

    /// Runs the callback on the calling thread, catching and logging whatever
    /// it throws, then completes the job: deletes it if `autoDelete` is set,
    /// steps the owner's progress if enabled and tells the owner that one more
    /// job has finished. The job must not be touched after this call.
    void run();

   private:
    friend class Parallel;
    friend class Pool;

    /// `run` without its last step: answers the owner, which the caller must
    /// still tell (with `finishJobs`) that the job has finished.
    Parallel* runUncounted();

    Parallel* owner;
    CallBack* callback;
    /// The neighbours among the owner's queued jobs, older and newer; null at
    /// the ends and once the job is taken. Guarded by the pool's queue lock.
    Job* olderOfOwner;
    Job* newerOfOwner;
    /// Set once a worker or a waiting thread has taken the job; guarded by
    /// the pool's queue lock.
    bool started;
    bool autoDelete;
    /// Whether the job lives in its owner's recycled storage rather than in
    /// a block of its own from `new`, and whether its callback was made in
    /// the room beside it in that storage.
    bool recycled = false;
    bool callbackInRoom = false;
  };

  class Thread;

  /// What one job that failed threw, as `getFailures` lists it.
  struct Failure {
    /// The class of an Orvan::Exception ("ExceptionFile", ...); empty for
    /// anything else.
    std::string type;
    /// The exception's message, the `what()` text of a standard exception, or
    /// "unhandled exception" for any other value.
    std::string message;
    /// Where an Orvan::Exception was thrown; empty and 0 for anything else.
    std::string function;
    /// The source file of the throw.
    std::string file;
    /// The source line of the throw.
    int line = 0;
    /// The name of the thread that ran the job: a worker's name, or empty for
    /// a thread that was not started through Core::Thread (a host's thread
    /// that ran the job while it waited).
    std::string thread;
  };

  /// The failures of one round of jobs: the first `maxListedFailures` of
  /// them in the order in which their jobs finished, and how many there were
  /// in all.
  struct Failures {
    /// The first failures, at most `maxListedFailures`.
    std::vector<Failure> first;
    /// How many jobs failed in the round, listed or not.
    std::size_t total = 0;
  };

  /// How many failures of one round `getFailures` lists at most. A
  /// constant, not a static member, so that a host linked to the DLL needs no
  /// data symbol of the library for it.
  enum : std::size_t { maxListedFailures = 100 };

  /// The process-wide queue of jobs and its workers.
  ///
  /// Built on first use with as many workers as the core module's
  /// `threadCount` holds then. It is never destroyed: at process exit the
  /// system ends its workers wherever they are, so exit neither waits for a
  /// job that still runs nor lets a worker meet a destroyed pool (also when
  /// `exit` is called from inside a job).
  class ORVAN_API Pool : public ThreadSafe {
   public:
    /// The pool, built on first use by any thread. Throws the ExceptionSystem
    /// of a worker that could not be started (and keeps no pool then).
    static Pool* instance();

    /// Queues a job as the newest one and wakes an idle worker for it when
    /// none is looking for work.
    void push(Job* job);

    /// Withdraws a queued job that no one has started and answers true;
    /// answers false if it has been started.
    bool take(Job* job);

    /// Replaces all workers by `count` new ones (none for 0 or less): the old
    /// workers are stopped and joined first. Throws ExceptionCore "%s must be
    /// restarted to apply this change" and a line feed, with the product name, changing
    /// nothing, while jobs are queued. Two calls at once run one after the
    /// other. Must not be called from inside a job, and no job may be added
    /// while it runs.
    void setSize(std::int32_t count);

    /// The number of workers.
    std::int32_t getSize() const;

    /// The workers' thread names, in creation order.
    std::vector<std::string> getWorkerNames() const;

   private:
    friend class Parallel;
    friend class Parallel::Thread;

    /// The queue, the workers and how idle workers sleep and wake; defined
    /// with the pool's code.
    class Scheduler;

    Pool();
    /// Never called on the process's pool (see above); stops its workers.
    ~Pool() override;

    Scheduler* const scheduler;
  };

  /// A worker of the pool, named "Parallel::Pool thread #" and its number.
  class ORVAN_API Thread : public Core::Thread {
   public:
    /// Worker number `number` (0-based) of `pool`; started by the pool.
    Thread(Pool& pool, std::int32_t number);
    /// Joins the thread.
    ~Thread() override;

    /// The worker's number in the pool, from 0.
    std::int32_t getNumber() const { return number; }

   protected:
    /// Runs jobs until it meets a stop request while no job is queued.
    void run() override;

   private:
    Pool& pool;
    std::int32_t number;
  };

  /// Empty: no progress, `autoDelete` and `progressEnabled` off.
  Parallel();
  /// Waits for every job, then deletes the jobs that were not auto-deleted
  /// (with their callbacks), then the progress object. A Parallel that has no
  /// job to wait for does not reach the pool.
  ~Parallel() override;

  /// Queues `callback` (not null) as a new job and answers this Parallel, so
  /// that calls chain. The job owns the callback from the call on: when it
  /// cannot be made (the pool cannot be built, no memory), the callback is
  /// deleted before the exception leaves.
  Parallel& add(CallBack* callback);

  /// The same for a callback held by a unique_ptr, which passes its ownership
  /// to the job. Throws ExceptionCore for a null one. When the pool cannot be
  /// built the callback is deleted before the exception leaves.
  Parallel& add(std::unique_ptr<CallBack> callback);

  /// Queues any callable that takes no argument (a lambda, a function
  /// object): a copy of it, or the object itself when it is moved in, becomes
  /// the callback of the new job, with the same ownership and `autoDelete`
  /// rules, and is destroyed with the job. Anything that converts to a
  /// CallBack pointer goes to `add(CallBack*)` instead.
  ///
  /// A small callable (up to `callBackRoom` bytes with its callback, such as
  /// a lambda that captures three pointers) is kept
  /// in the job's own storage, so that such a job costs no allocation of its
  /// own once the Parallel has run jobs before.
  template <typename Callable,
            typename std::enable_if<IsJobCallable<Callable>::value, int>::type = 0>
  Parallel& add(Callable&& callable) {
    using Wrapped = CallableCallBack<typename std::decay<Callable>::type>;
    if (sizeof(Wrapped) > callBackRoom || alignof(Wrapped) > callBackRoomAlignment)
      return add(std::unique_ptr<CallBack>(new Wrapped(std::forward<Callable>(callable))));
    void* room = takeCallBackRoom();
    Wrapped* callback;
    try {
      callback = ::new (room) Wrapped(std::forward<Callable>(callable));
    } catch (...) {
      giveCallBackRoom(room);
      throw;
    }
    return addInRoom(callback);
  }

  /// The room for a callable's callback beside each job, in bytes, and the
  /// alignment that it offers.
  enum : std::size_t { callBackRoom = 32, callBackRoomAlignment = 16 };

  /// Returns when every job added so far has finished. While it waits the
  /// calling thread runs this Parallel's jobs that no worker has started,
  /// oldest first. Its cost follows the jobs not yet finished, not those of
  /// earlier rounds. Throws ExceptionCore when called from inside a job of
  /// this Parallel, which would wait for itself.
  void wait();

  /// Attaches a progress object, which the Parallel owns from now on (the
  /// previous one is deleted); null detaches. Jobs push it on their thread's
  /// progress stack, so that progress objects made inside them nest below it.
  /// Set it before adding jobs, or while none of this Parallel's jobs runs.
  void setProgress(ParallelProgress* progress);
  /// The progress object; null when none is attached.
  ParallelProgress* getProgress() const { return progress.load(std::memory_order_acquire); }

  /// Whether jobs added from now on are deleted as soon as they have run.
  void setAutoDelete(bool enabled) { autoDelete.store(enabled, std::memory_order_relaxed); }
  /// Whether jobs added now are deleted as soon as they have run.
  bool getAutoDelete() const { return autoDelete.load(std::memory_order_relaxed); }

  /// Whether each finished job steps the progress object by 1.
  void setProgressEnabled(bool enabled) {
    progressEnabled.store(enabled, std::memory_order_relaxed);
  }
  /// Whether each finished job steps the progress object.
  bool isProgressEnabled() const { return progressEnabled.load(std::memory_order_relaxed); }

  /// The failures of the jobs that finished between the previous return of
  /// `wait` and the latest one: empty before the first `wait` and after a
  /// round without failure. Each return of `wait`, on whichever thread,
  /// closes a round; a failure is also logged as it happens.
  Failures getFailures() const;

  // ---------------------------------------------------------------------
  // The parallel loop: one call for "this, for every item of a range".
  // ---------------------------------------------------------------------

  /// Calls `function` once for every item of a range, on the calling thread
  /// and on the pool's workers, and returns when every call has returned.
  ///
  /// The range is either two random-access iterators of one type (`function`
  /// gets `*it`) or two integers (`function` gets each index from `begin` up
  /// to, not including, `end`, in their common type). An empty or reversed
  /// range makes no call. `function` is called through std::invoke, as an
  /// lvalue, from several threads at once.
  ///
  /// The items are handed out in contiguous pieces of at least `grain` items:
  /// large pieces first, smaller ones as the range runs out, so that threads
  /// that arrive late or run slow items still find work at the end. With
  /// `grain` 0 the loop picks it: 1 for a range of few items, about 1/128 of
  /// each thread's share for a long one. The calling thread takes pieces itself, and can finish the
  /// whole range alone: the loop may be called from inside a job of any
  /// Parallel, also while every worker is busy, and with "ThreadCount" 0.
  ///
  /// An exception that escapes one call is logged as a job's is and does not
  /// stop the other items; the answer lists the failures as `getFailures`
  /// does for a round. While an item runs, the top of its thread's progress
  /// stack is `progress` (null without one), so that progress objects made
  /// inside an item nest below it. `progress`, when given, stays the
  /// caller's and must outlive the call; it is stepped once for every item
  /// that has finished (failed ones included), a piece's items in one
  /// `step`.
  ///
  /// Throws only what building the pool throws (before any item has run).
  template <typename Begin, typename End, typename Function>
  static Failures forEach(Begin begin, End end, Function&& function, std::size_t grain = 0,
                          ParallelProgress* progress = nullptr) {
    using Callable = typename std::remove_reference<Function>::type;
    if constexpr (std::is_integral<Begin>::value && std::is_integral<End>::value) {
      using Index = typename std::common_type<Begin, End>::type;
      static_assert(!std::is_same<Index, bool>::value, "forEach counts with integers, not bool");
      using Unsigned = typename std::make_unsigned<Index>::type;
      const Index first = static_cast<Index>(begin);
      const Index last = static_cast<Index>(end);
      const std::size_t count =
          first < last
              ? static_cast<std::size_t>(static_cast<Unsigned>(last) - static_cast<Unsigned>(first))
              : 0;
      const LoopBody<Index, Callable, false> body{first, &function};
      return runLoop(count, grain, progress, &LoopBody<Index, Callable, false>::run, &body);
    } else {
      static_assert(std::is_same<Begin, End>::value,
                    "forEach takes two iterators of one type, or two integers");
      static_assert(std::is_base_of<std::random_access_iterator_tag,
                                    typename std::iterator_traits<Begin>::iterator_category>::value,
                    "forEach needs random-access iterators");
      const auto distance = end - begin;
      const std::size_t count = distance > 0 ? static_cast<std::size_t>(distance) : 0;
      const LoopBody<Begin, Callable, true> body{begin, &function};
      return runLoop(count, grain, progress, &LoopBody<Begin, Callable, true>::run, &body);
    }
  }

 private:
  /// Runs items `first` to `last` (exclusive, counted from the range's
  /// start) of one loop described by `body`, advancing `first` past each
  /// item that returns. An exception of an item leaves with `first` on that
  /// item: the library catches it, where its runtime can rethrow it for the
  /// log (a catch in this header would sit in the host's module).
  using LoopRunner = void (*)(const void* body, std::size_t& first, std::size_t last);

  /// The range of one loop: its start and the function. `Dereference` tells
  /// an iterator (the function gets `*it`) from an index.
  template <typename Cursor, typename Callable, bool Dereference>
  struct LoopBody {
    Cursor begin;
    Callable* function;

    static void run(const void* context, std::size_t& first, std::size_t last) {
      const LoopBody& loop = *static_cast<const LoopBody*>(context);
      // The loop counts in a local that only the guard reads, when the loop
      // ends or an item throws: a store through `first` at every item could
      // alias what the function reads, and would keep the compiler from
      // simplifying the loop around cheap items.
      std::size_t item = first;
      const CountBack countBack{first, item};
      for (Cursor at = advance(loop.begin, item); item != last; ++item, ++at) {
        if constexpr (Dereference)
          std::invoke(*loop.function, *at);
        else
          std::invoke(*loop.function, at);
      }
    }

    /// Writes the loop's count back to `first`, also while an item's
    /// exception leaves.
    struct CountBack {
      /// The caller's count.
      std::size_t& first;
      /// The loop's count.
      const std::size_t& item;
      ~CountBack() { first = item; }
    };

    static Cursor advance(Cursor begin, std::size_t offset) {
      if constexpr (Dereference) {
        return begin + static_cast<typename std::iterator_traits<Cursor>::difference_type>(offset);
      } else {
        // In unsigned arithmetic: the sum lies in the range, the offset may
        // not fit the index type.
        using Unsigned = typename std::make_unsigned<Cursor>::type;
        return static_cast<Cursor>(static_cast<Unsigned>(begin) + static_cast<Unsigned>(offset));
      }
    }
  };

  /// The scheduling of every loop, compiled once: hands out the `count`
  /// items in pieces to the calling thread and to helper jobs on the pool.
  static Failures runLoop(std::size_t count, std::size_t grain, ParallelProgress* progress,
                          LoopRunner runner, const void* body);

  /// Logs the exception being handled as a job's failure and records it as
  /// a failure of this Parallel's round; for jobs and for forEach's items.
  /// Called inside a `catch (...)` of the library.
  void recordCaughtFailure();

  // ---------------------------------------------------------------------

 private:
  /// Counts one failure of the round under way and, while fewer than
  /// `maxListedFailures` are listed, lists the exception being handled, with
  /// the name of the calling thread. Called inside a `catch`.
  void recordFailure();

  /// Lets the tests read the private state (the size of `kept`).
  friend struct ParallelInspector;

  /// A thread blocked in `wait` until no job is unfinished; it lives on that
  /// thread's stack.
  struct Waiter {
    Semaphore woken;
    Waiter* next = nullptr;
  };

  /// The waiting of `wait`, after its check: returns once every job added so
  /// far has finished.
  void waitForJobs();
  /// Whether every job added so far has finished.
  bool allFinished();
  /// Where the room for a callback starts in a job's block: past the job,
  /// at the room's alignment.
  static constexpr std::size_t callBackRoomOffset =
      (sizeof(Job) + callBackRoomAlignment - 1) / callBackRoomAlignment * callBackRoomAlignment;

  /// The storage of this Parallel's jobs, with or without the room for a
  /// callback, made on first use.
  JobStorage& jobStorage(bool withRoom);
  /// A block for a new job, from the storage once the pool exists. Throws
  /// what building the pool throws, or std::bad_alloc.
  void* takeJobBlock(bool withRoom);
  /// The room for a callback in a new job's block; `giveCallBackRoom` gives
  /// the block back when the callback cannot be made there.
  void* takeCallBackRoom();
  void giveCallBackRoom(void* room);
  /// Queues a new job for `callback`, made in a room from `takeCallBackRoom`.
  Parallel& addInRoom(CallBack* callback);
  /// Lists (without `autoDelete`), counts and queues a job just made in a
  /// block of the storage; disposes of it when it cannot be listed.
  Parallel& queue(Job* job);
  /// Destroys a job of this Parallel and frees its storage.
  void disposeJob(Job* job);

  /// Counts `count` jobs finished and wakes the waiting threads when they were
  /// the last; the Parallel may be gone as soon as it returns.
  void finishJobs(std::int64_t count);

  std::atomic<ParallelProgress*> progress;
  std::atomic<bool> autoDelete;
  /// Guards `waiters`, `kept`, `collected` and `published`, and the count of
  /// `unfinished` reaching 0.
  mutable Mutex jobsMutex;
  /// Jobs added and not yet finished. It is counted down without the lock
  /// except to 0, and read as 0 only under the lock. On a cache line of its
  /// own: the threads that add and finish jobs write it all the time, and the
  /// pool's chain of this Parallel's queued jobs is best left out of that.
  alignas(64) std::atomic<std::int64_t> unfinished;
  /// The threads blocked in `wait`, woken all at once when `unfinished`
  /// reaches 0.
  Waiter* waiters;
  /// The jobs added while `autoDelete` was off, kept with their callbacks
  /// until the destructor deletes them. Auto-deleted jobs are never listed,
  /// so a Parallel used for round after round of them stays small.
  std::vector<Job*> kept;
  /// The failures of the round under way, and those of the round that the
  /// latest `wait` closed.
  Failures collected;
  Failures published;
  /// The oldest and the newest of the jobs that no one has taken yet; guarded
  /// by the pool's queue lock.
  alignas(64) Job* oldestQueued;
  Job* newestQueued;
  /// Threads inside `wait`: workers settle their counts of this Parallel's
  /// finished jobs at once while there are any.
  alignas(64) std::atomic<std::int32_t> waitingThreads;
  std::atomic<bool> progressEnabled;
  /// The storage of the jobs, made on first use: for jobs alone, and for
  /// jobs with the room for a callback beside them.
  std::atomic<JobStorage*> storages[2];
};

}  // namespace Core
}  // namespace Orvan
