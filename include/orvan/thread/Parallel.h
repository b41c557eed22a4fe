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
/// queued on the Parallel for the one Parallel::Pool of the process. Idle
/// workers take queued jobs of any Parallel (a single worker always the newest
/// one); a thread that waits for a Parallel runs that Parallel's own jobs that
/// no worker has started yet, oldest first, so it is never idle while its work
/// is still queued. An exception that escapes a callback is logged and the job
/// counts as finished. A job's storage is recycled by the threads that run
/// jobs, and a small lambda is kept in it, so that a job costs no allocation
/// once the thread has run jobs before.
///
/// Helping. Once its own queued jobs are taken, a waiting thread also runs the
/// unstarted jobs of any Parallel that a job of its own Parallel is waiting for
/// at that moment (in `wait` or in that Parallel's destructor), and so on down
/// through the Parallels that those jobs wait for, only while its own wait
/// lasts. It never runs other work: not the jobs of a Parallel that no job of
/// its own waits for (one that another host thread fills, say), nor those of
/// the Parallel whose job it is running. So in a recursion, where a job makes a
/// Parallel of smaller jobs and waits for it, every waiting thread keeps working
/// on the part of the tree below it. A helped job runs on the helping thread
/// with what that thread has: the locks it holds (re-entrant, so that the job
/// can enter them, as the Parallel's own jobs already can), its `thread_local`
/// and ThreadLocalValue values, its progress stack (with the job's Parallel's
/// progress on top), and its name, which `Failure::thread` reports. The job is
/// counted, logged and listed by `getFailures` against its own Parallel. Work
/// of the library that a host waits for (the destroyers of a database clear,
/// for instance) may run on the host's waiting thread in the same way.
///
/// A job that waits while its thread holds a Mutex is not helped by other
/// threads: its own `wait` runs its own jobs, as any wait does, so a job that
/// holds a re-entrant Mutex across a wait whose jobs take that Mutex keeps
/// working with one worker. Another re-entrant lock (std::recursive_mutex)
/// held across such a wait can deadlock once another thread helps, as any lock
/// already can with two or more workers.
///
/// Cancelling. `cancel` ends a round early: the jobs not yet started are
/// skipped, and so is the work that depends on the round (see `cancel`).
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
/// items as `getFailures` lists a round's. Its final wait helps as above.
///
/// Ownership: the job owns its callback and deletes it with itself. With
/// `autoDelete` a job is deleted as soon as it has run; otherwise the Parallel
/// deletes its jobs when it is destroyed, after it has waited for them.
///
/// Threads: `add`, `wait` and `cancel` may be called from any thread. Inside a
/// job, `add` and `cancel` may be called on the job's own Parallel, but a
/// `wait` whose completion awaits the calling job is refused: a wait on the
/// job's own Parallel, or on one whose jobs wait, directly or through other
/// Parallels, for the Parallel of the calling job. The job would wait for
/// itself. This holds on a worker and on a thread that helps. A job may still
/// create, fill and wait for a Parallel of its own. `wait` returns only once
/// every job added before it, and every job that those added, has finished,
/// also while other threads wait for the same Parallel. The settings
/// (`setProgress`, `setAutoDelete`, `setProgressEnabled`) are made before the
/// jobs that they concern are added. A Parallel must not be destroyed while
/// another thread still adds to it or waits for it, nor from inside one of its
/// own jobs. The library never holds the locks of two Parallels at once.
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

namespace detail {

/// Whether the integer `left` is below the integer `right`, compared as the
/// numbers they are, whatever their types (-1 is below 0u).
template <typename Left, typename Right>
constexpr bool integerLess(Left left, Right right) {
  if constexpr (std::is_signed<Left>::value == std::is_signed<Right>::value)
    return left < right;
  else if constexpr (std::is_signed<Left>::value)
    return left < 0 || static_cast<typename std::make_unsigned<Left>::type>(left) < right;
  else
    return right >= 0 && left < static_cast<typename std::make_unsigned<Right>::type>(right);
}

/// The number of integers from `begin` up to, not including, `end`; 0 for
/// an empty or reversed range. Counted in the widest unsigned type, in which
/// the distance between any two integers of one type is exact; only a range
/// from a negative bound to an unsigned one can hold more, and its count
/// stops at the type's largest value.
template <typename Begin, typename End>
constexpr std::uintmax_t integerRangeCount(Begin begin, End end) {
  using Wide = std::uintmax_t;
  using WideBegin =
      typename std::conditional<std::is_signed<Begin>::value, std::intmax_t, Wide>::type;
  using WideEnd = typename std::conditional<std::is_signed<End>::value, std::intmax_t, Wide>::type;
  if (!integerLess(begin, end)) return 0;
  // The bounds as the widest signed or unsigned values, then as their bits in
  // the widest unsigned type: the difference wraps to the distance.
  const WideBegin wideBegin = static_cast<WideBegin>(begin);
  const WideEnd wideEnd = static_cast<WideEnd>(end);
  const Wide distance = static_cast<Wide>(wideEnd) - static_cast<Wide>(wideBegin);
  // Past the largest value, the distance wraps below the end's own.
  if constexpr (std::is_signed<Begin>::value && !std::is_signed<End>::value) {
    if (wideBegin < 0 && distance < static_cast<Wide>(wideEnd)) return ~Wide{0};
  }
  return distance;
}

}  // namespace detail

/// A set of jobs on the process-wide pool, waited for together.
class ORVAN_API Parallel : public ThreadSafe {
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
  /// One callback of one Parallel on its way through the pool. While it is
  /// queued, the pool links it to the other queued jobs of its Parallel
  /// through `previous` and `next`.
  ///
  /// `add` makes the jobs of a Parallel. A job made with this constructor and
  /// handed to `Pool::push` is counted and waited for like the others; with
  /// `autoDelete` it is deleted once it has run, otherwise it stays its
  /// maker's, to delete after the Parallel's `wait` has returned.
  class ORVAN_API Job : public DoubleLinkedListElement<Job> {
   public:
    /// A job of `owner` that owns `callback`; not yet queued.
    Job(Parallel* owner, CallBack* callback, bool autoDelete);
    /// Deletes the callback.
    ~Job() override;

    /// Runs the callback on the calling thread, catching and logging whatever
    /// it throws, then completes the job: deletes it if `autoDelete` is set,
    /// steps the owner's progress if enabled and tells the owner that one more
    /// job has finished. The job must not be touched after this call.
    void run();

    /// The library's own access to the job's private state; defined inside
    /// the library only.
    class Internals;

   private:
    /// The job's owner, callback and flags, in the library's own layout.
    alignas(8) unsigned char state[40];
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
    /// How many jobs of the round failed (for `forEach`, how many items),
    /// listed or not.
    std::size_t total = 0;
    /// How many jobs of the round ran (the failed ones among them, the
    /// skipped ones of a cancelled round not); for `forEach`, how many items
    /// ran.
    std::size_t ran = 0;
  };

  /// How many failures of one round `getFailures` lists at most. A
  /// constant, not a static member, so that a host linked to the DLL needs no
  /// data symbol of the library for it.
  enum : std::size_t { maxListedFailures = 100 };

  /// The process-wide pool of worker threads.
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

    /// Queues a job as the newest one of its Parallel, counts it as one more
    /// job that the Parallel's `wait` waits for, and wakes an idle worker for
    /// it when none is looking for work. Throws std::bad_alloc, leaving the
    /// job the caller's, when the queue cannot grow.
    void push(Job* job);

    /// Withdraws a queued job that no one has started and answers true (the
    /// caller then runs it with `Job::run`); answers false if it has been
    /// started.
    bool take(Job* job);

    /// Replaces all workers by `count` new ones (none for 0 or less): the old
    /// workers are stopped and joined first. Throws ExceptionCore "%s must be
    /// restarted to apply this change\n" with the product name, changing
    /// nothing, while jobs are queued. Two calls at once run one after the
    /// other. Must not be called from inside a job.
    void setSize(std::int32_t count);

    /// The number of workers.
    std::int32_t getSize() const;

    /// The workers' thread names, in creation order.
    std::vector<std::string> getWorkerNames() const;

    /// The workers and how they find, take and wait for jobs; defined inside
    /// the library only.
    class Scheduler;

   private:
    friend class Parallel::Thread;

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
  /// a lambda that captures three pointers) is kept in the job's own storage,
  /// so that such a job costs no allocation of its own once the thread has
  /// run jobs before.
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
  /// oldest first, and then the unstarted jobs of the Parallels that jobs of
  /// this one are waiting for at that moment (see "Helping" above). Its cost
  /// follows the jobs not yet finished, not those of earlier rounds. Throws
  /// ExceptionCore when its completion awaits the calling job: when called
  /// from inside a job of this Parallel, or of a Parallel that a job of this
  /// one waits for, directly or through others.
  void wait();

  /// Attaches a progress object, which the Parallel owns from now on (the
  /// previous one is deleted); null detaches. Jobs push it on their thread's
  /// progress stack, so that progress objects made inside them nest below it.
  /// Set it before adding jobs, or while none of this Parallel's jobs runs.
  void setProgress(ParallelProgress* progress);
  /// The progress object; null when none is attached.
  ParallelProgress* getProgress() const;

  /// Whether jobs added from now on are deleted as soon as they have run.
  void setAutoDelete(bool enabled);
  /// Whether jobs added now are deleted as soon as they have run.
  bool getAutoDelete() const;

  /// Whether each finished job steps the progress object by 1.
  void setProgressEnabled(bool enabled);
  /// Whether each finished job steps the progress object.
  bool isProgressEnabled() const;

  /// The failures of the jobs that finished between the previous return of
  /// `wait` and the latest one: empty before the first `wait` and after a
  /// round without failure. Each return of `wait`, on whichever thread,
  /// closes a round; a failure is also logged as it happens.
  Failures getFailures() const;

  /// Cancels the round under way: the jobs that have not started do not run,
  /// nor do the jobs added later in the round; the jobs that run finish. The
  /// jobs not run are skipped (`getSkipped`), not failures: their callbacks
  /// are deleted before the round's closing `wait` returns (at once with
  /// `autoDelete`, otherwise with the Parallel, as finished jobs are), and
  /// they do not step the progress object. The cancel reaches the work that
  /// depends on the round: the Parallels that its jobs make or wait for,
  /// whose rounds are cancelled in turn, and the `forEach` loops inside its
  /// jobs, which hand out no more items. The round ends with the `wait` that
  /// returns after the cancel; it clears the console's bar when this
  /// Parallel's progress object is the one shown. May be called from any
  /// thread, also from inside the Parallel's own jobs, and again.
  void cancel();

  /// True from `cancel` until the first `add` after the `wait` that ended the
  /// cancelled round; that `add` starts a new round, which runs.
  bool isCancelled() const;

  /// How many jobs of the cancelled round were skipped; 0 for a round that
  /// ran. Kept until the next round starts.
  std::size_t getSkipped() const;

  /// Whether the job that the calling thread runs belongs to a cancelled
  /// round (false outside jobs): a long job may look now and then and stop
  /// early. Cheap: it reads the job's own Parallel.
  static bool isCurrentJobCancelled();

  /// The library's own access to the private state; defined inside the
  /// library only.
  class Internals;

  // ---------------------------------------------------------------------
  // The parallel loop: one call for "this, for every item of a range".
  // ---------------------------------------------------------------------

  /// Calls `function` once for every item of a range, on the calling thread
  /// and on the pool's workers, and returns when every call has returned.
  ///
  /// The range is either two random-access iterators of one type (`function`
  /// gets `*it`) or two integers (`function` gets each index from `begin` up
  /// to, not including, `end`, in their common type, by value). An empty or
  /// reversed range makes no call. The bounds may differ in signedness, as in
  /// `forEach(0, values.size(), f)`: they are compared as the numbers they
  /// are, so `forEach(-5, 5u, f)` makes ten calls, with the indices in the
  /// common type (`unsigned` there, so a function that takes an `int` gets
  /// -5 to 4). `function` is called through std::invoke, as an lvalue, from
  /// several threads at once.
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
  /// does for a round, and how many items ran. A loop inside a job of a
  /// cancelled round hands out no more items once the cancel comes: the items
  /// already handed out finish, and the answer tells how many ran. While an item runs, the top of
  /// its thread's progress stack is `progress` (null without one), so that progress objects made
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
      static_assert(std::is_invocable<Callable&, Index>::value,
                    "forEach hands each index by value: take it as Index, const Index& or "
                    "auto&&, not as a non-const reference, which would reach the loop's own "
                    "counter");
      const std::size_t count = static_cast<std::size_t>(detail::integerRangeCount(begin, end));
      const LoopBody<Index, Callable, false> body{static_cast<Index>(begin), &function};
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
          std::invoke(*loop.function, static_cast<Cursor>(at));  // a copy, never the counter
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

  // ---------------------------------------------------------------------

 private:
  /// The room for a callback in a new job's block, for the inline `add`;
  /// `giveCallBackRoom` gives the block back when the callback cannot be
  /// made there. Throws what building the pool throws, or std::bad_alloc.
  void* takeCallBackRoom();
  void giveCallBackRoom(void* room);
  /// Queues a new job for `callback`, made in a room from `takeCallBackRoom`.
  Parallel& addInRoom(CallBack* callback);

  /// The scheduler's state of this Parallel, in the library's own layout:
  /// its queue of unstarted jobs, its count of unfinished ones, the threads
  /// that wait for it, its settings and the failures of its rounds.
  alignas(64) unsigned char state[768];
};

}  // namespace Core
}  // namespace Orvan
