// Parallel::forEach: every item once, failures, progress, and loops inside
// jobs and inside loops while every worker is busy.
#include <orvan/thread/Parallel.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressStack.h>
#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class ParallelForEachTest : public Testing::ParallelFixture {};

/// The pool sizes that every behaviour is checked with: no worker (the
/// calling thread runs everything) and several.
const std::int32_t poolSizes[] = {0, 3};

/// Counts the calls for each of `size` items.
class Hits {
 public:
  explicit Hits(std::size_t size) : counts(size) {}
  void hit(std::size_t item) { counts.at(item).fetch_add(1, std::memory_order_relaxed); }
  /// The items not called exactly once, as "item: calls".
  std::vector<std::string> wrong() const {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i].load() != 1)
        result.push_back(std::to_string(i) + ": " + std::to_string(counts[i].load()));
    return result;
  }

 private:
  std::deque<std::atomic<int>> counts;
};

TEST_F(ParallelForEachTest, EveryIndexAndEveryElementIsCalledExactlyOnce) {
  struct Case {
    std::size_t count;
    std::size_t grain;
  };
  // Empty, single, fewer items than the grain, not divisible by it, and large.
  const Case cases[] = {{0, 0},    {1, 0},    {1, 5},     {2, 1},      {7, 3},      {10, 4},
                        {1000, 0}, {1000, 7}, {4099, 64}, {100000, 0}, {100000, 1}, {65537, 1000}};
  for (const std::int32_t workers : poolSizes) {
    pool()->setSize(workers);
    for (const Case& loop : cases) {
      SCOPED_TRACE(std::to_string(loop.count) + " items, grain " + std::to_string(loop.grain) +
                   ", " + std::to_string(workers) + " workers");
      // Integers from a start that is not 0 (and below it), in their common
      // type: int and std::size_t give std::size_t here, int alone gives int.
      Hits indices(loop.count);
      const int start = -3;
      const Parallel::Failures none = Parallel::forEach(
          start, start + static_cast<int>(loop.count),
          [&](int index) { indices.hit(static_cast<std::size_t>(index - start)); }, loop.grain);
      EXPECT_EQ(indices.wrong(), std::vector<std::string>());
      EXPECT_EQ(none.total, 0u);
      EXPECT_TRUE(none.first.empty());

      Hits unsignedIndices(loop.count);
      Parallel::forEach(
          0, loop.count, [&](std::size_t index) { unsignedIndices.hit(index); }, loop.grain);
      EXPECT_EQ(unsignedIndices.wrong(), std::vector<std::string>());

      // Iterators: the function gets `*it`, a reference it may write through.
      std::vector<std::size_t> elements(loop.count);
      for (std::size_t i = 0; i < elements.size(); ++i) elements[i] = i;
      Hits viaElements(loop.count);
      Parallel::forEach(
          elements.begin(), elements.end(),
          [&](std::size_t& element) {
            viaElements.hit(element);
            element += loop.count;
          },
          loop.grain);
      EXPECT_EQ(viaElements.wrong(), std::vector<std::string>());
      for (std::size_t i = 0; i < elements.size(); ++i)
        ASSERT_EQ(elements[i], i + loop.count) << "element " << i;
    }
  }
}

TEST_F(ParallelForEachTest, EmptyAndReversedRangesMakeNoCall) {
  std::atomic<int> calls{0};
  const auto count = [&](auto) { ++calls; };
  const std::vector<int> none;
  Parallel::forEach(5, 5, count);
  Parallel::forEach(5, -5, count);
  Parallel::forEach(std::size_t{9}, std::size_t{2}, count);
  Parallel::forEach(none.begin(), none.end(), count);
  const std::vector<int> some = {1, 2, 3};
  Parallel::forEach(some.end(), some.begin(), count);
  EXPECT_EQ(calls.load(), 0);
}

/// Runs forEach over [first, last) of `Index` and answers each value's calls,
/// indexed from `first`.
template <typename Index>
std::vector<int> callsOver(Index first, Index last) {
  const std::size_t span =
      static_cast<std::size_t>(static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first));
  std::deque<std::atomic<int>> calls(span + 1);
  std::atomic<std::size_t> outside{0};
  Parallel::forEach(first, last, [&](Index index) {
    const std::int64_t offset = static_cast<std::int64_t>(index) - static_cast<std::int64_t>(first);
    if (offset < 0 || static_cast<std::size_t>(offset) >= span)
      ++outside;
    else
      ++calls[static_cast<std::size_t>(offset)];
  });
  std::vector<int> result;
  for (std::size_t i = 0; i < span; ++i) result.push_back(calls[i].load());
  if (outside.load() != 0) result.push_back(-static_cast<int>(outside.load()));
  return result;
}

/// The full range of `Index`, and a range across zero for a signed one: every
/// value once, none outside.
template <typename Index>
void expectEveryIndexOnce() {
  using Limits = std::numeric_limits<Index>;
  EXPECT_EQ(callsOver<Index>(Limits::min(), Limits::max()),
            std::vector<int>(static_cast<std::size_t>(static_cast<std::int64_t>(Limits::max()) -
                                                      static_cast<std::int64_t>(Limits::min())),
                             1));
  if constexpr (Limits::is_signed) {
    EXPECT_EQ(callsOver<Index>(static_cast<Index>(-5), static_cast<Index>(5)),
              std::vector<int>(10, 1));
  }
}

/// For wider types, the ends of the range and a range across zero.
template <typename Index>
void expectTheEndsOnce() {
  using Limits = std::numeric_limits<Index>;
  EXPECT_EQ(callsOver<Index>(Limits::min(), static_cast<Index>(Limits::min() + 1000)),
            std::vector<int>(1000, 1));
  EXPECT_EQ(callsOver<Index>(static_cast<Index>(Limits::max() - 1000), Limits::max()),
            std::vector<int>(1000, 1));
  if constexpr (Limits::is_signed) {
    EXPECT_EQ(callsOver<Index>(static_cast<Index>(-500), static_cast<Index>(500)),
              std::vector<int>(1000, 1));
  }
}

TEST_F(ParallelForEachTest, EveryIntegerTypeCountsItsWholeRange) {
  for (const std::int32_t workers : poolSizes) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    expectEveryIndexOnce<std::int8_t>();
    expectEveryIndexOnce<std::uint8_t>();
    expectEveryIndexOnce<char>();
    expectEveryIndexOnce<signed char>();
    expectEveryIndexOnce<unsigned char>();
    expectEveryIndexOnce<std::int16_t>();
    expectEveryIndexOnce<std::uint16_t>();
    expectTheEndsOnce<std::int32_t>();
    expectTheEndsOnce<std::uint32_t>();
    expectTheEndsOnce<std::int64_t>();
    expectTheEndsOnce<std::uint64_t>();
  }
  // The whole ranges of the wide types, counted as the loop counts them.
  using detail::integerRangeCount;
  EXPECT_EQ(integerRangeCount(INT32_MIN, INT32_MAX), std::uintmax_t{UINT32_MAX});
  EXPECT_EQ(integerRangeCount(std::uint32_t{0}, UINT32_MAX), std::uintmax_t{UINT32_MAX});
  EXPECT_EQ(integerRangeCount(INT64_MIN, INT64_MAX), std::uintmax_t{UINT64_MAX});
  EXPECT_EQ(integerRangeCount(std::uint64_t{0}, UINT64_MAX), std::uintmax_t{UINT64_MAX});
  EXPECT_EQ(integerRangeCount(INT64_MAX, INT64_MIN), 0u);
  EXPECT_EQ(integerRangeCount(-5, 5u), 10u);
  EXPECT_EQ(integerRangeCount(5u, -5), 0u);
  EXPECT_EQ(integerRangeCount(INT64_MIN, UINT64_MAX), UINT64_MAX);  // one more than fits
}

TEST_F(ParallelForEachTest, BoundsOfMixedSignednessAreComparedAsNumbers) {
  pool()->setSize(2);
  std::vector<std::atomic<int>> calls(10);
  std::atomic<int> outside{0};
  Parallel::forEach(-5, 5u, [&](int index) {
    if (index < -5 || index >= 5)
      ++outside;
    else
      ++calls[static_cast<std::size_t>(index + 5)];
  });
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].load(), 1) << i;
  EXPECT_EQ(outside.load(), 0);
  // The way hosts write loops over containers still reaches every element.
  std::vector<std::atomic<int>> elements(300);
  Parallel::forEach(0, elements.size(), [&](std::size_t i) { ++elements[i]; });
  for (const std::atomic<int>& element : elements) EXPECT_EQ(element.load(), 1);
}

TEST_F(ParallelForEachTest, AnIndexReachesTheFunctionAsACopy) {
  pool()->setSize(2);
  // A const reference and a forwarding reference bind to the copy; the
  // function may change its own copy without touching the loop's count.
  Hits byConstReference(100), byForwarding(100);
  Parallel::forEach(0, 100,
                    [&](const int& i) { byConstReference.hit(static_cast<std::size_t>(i)); });
  Parallel::forEach(0, 100, [&](auto&& i) {
    byForwarding.hit(static_cast<std::size_t>(i));
    i += 3;
  });
  EXPECT_EQ(byConstReference.wrong(), std::vector<std::string>());
  EXPECT_EQ(byForwarding.wrong(), std::vector<std::string>());
}

TEST_F(ParallelForEachTest, TheFunctionIsInvokedAsStdInvokeDoes) {
  // A member function over a range of objects: each object's member is called.
  struct Counter {
    int calls = 0;
    void bump() { ++calls; }
  };
  pool()->setSize(2);
  std::vector<Counter> counters(500);
  Parallel::forEach(counters.begin(), counters.end(), &Counter::bump);
  EXPECT_TRUE(std::all_of(counters.begin(), counters.end(),
                          [](const Counter& counter) { return counter.calls == 1; }));
}

/// Items that fail by their number: every tenth throws a library exception,
/// every tenth after it a standard one, every tenth after that another value.
void failingItem(int item, std::atomic<int>& done) {
  switch (item % 10) {
    case 3:
      ORVAN_THROW(ExceptionFile, "cannot open %s", "Host::load", "a%d.txt");
    case 5:
      throw std::runtime_error("100% broken %s");
    case 7:
      throw item;
    default:
      ++done;
  }
}

TEST_F(ParallelForEachTest, AFailedItemIsLoggedAsAJobsFailureAndTheOthersStillRun) {
  for (const std::int32_t workers : poolSizes) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    pool()->setSize(workers);
    console.lines.clear();
    std::atomic<int> done{0};
    // Pieces of 10: each failed item sits inside a piece whose other items
    // still run.
    const Parallel::Failures failures = Parallel::forEach(
        0, 100, [&](int item) { failingItem(item, done); }, 10);
    EXPECT_EQ(done.load(), 70);

    // The same lines, with the same texts, as a job that throws. Reports
    // from different threads may interleave: the lines are counted.
    const std::vector<std::string> exceptions = console.textsAt(EXC);
    const std::vector<std::string> errors = console.textsAt(ERR);
    ASSERT_EQ(exceptions.size(), 20u);
    ASSERT_EQ(errors.size(), 30u);
    const auto startingWith = [&exceptions](const std::string& prefix) {
      return std::count_if(exceptions.begin(), exceptions.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(startingWith("Exception caught in function Orvan::Core::Parallel::Job::run at "), 10);
    EXPECT_EQ(startingWith("cannot open a%d.txt. (<ExceptionFile> error in function <Host::load>"),
              10);
    for (const std::string& line : exceptions) {
      if (line.rfind("Exception caught", 0) == 0) {
        EXPECT_NE(line.find("Parallel.cpp:"), std::string::npos) << line;
      }
    }
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "cannot open a%d.txt\n"), 10);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "100% broken %s\n"), 10);
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "unhandled exception received from a parallel job\n"),
              10);

    // And answered as a round's failures.
    EXPECT_EQ(failures.total, 30u);
    ASSERT_EQ(failures.first.size(), 30u);
    std::size_t library = 0;
    for (const Parallel::Failure& failure : failures.first) {
      if (failure.type == "ExceptionFile") {
        ++library;
        EXPECT_EQ(failure.message, "cannot open a%d.txt");
        EXPECT_EQ(failure.function, "Host::load");
      } else {
        EXPECT_TRUE(failure.message == "100% broken %s" || failure.message == "unhandled exception")
            << failure.message;
      }
    }
    EXPECT_EQ(library, 10u);
  }
}

TEST_F(ParallelForEachTest, FailuresBeyondTheListedOnesAreCounted) {
  pool()->setSize(3);
  core()->consoleLevelMask = 0;  // 250 failures, none of them shown
  const Parallel::Failures failures = Parallel::forEach(0, 500, [](int item) {
    if (item % 2) throw std::runtime_error(std::to_string(item));
  });
  EXPECT_EQ(failures.total, 250u);
  EXPECT_EQ(failures.first.size(), static_cast<std::size_t>(Parallel::maxListedFailures));
}

TEST_F(ParallelForEachTest, TheCallersProgressIsSteppedOncePerItemAndSeenByTheItems) {
  for (const std::int32_t workers : poolSizes) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    pool()->setSize(workers);
    constexpr int items = 1000;
    // The caller keeps it: the loop neither deletes nor keeps it.
    auto progress = std::make_unique<ParallelProgress>(items);
    std::atomic<int> wrongTop{0};
    std::atomic<int> nested{0};
    const Parallel::Failures failures = Parallel::forEach(
        0, items,
        [&](int item) {
          ProgressStack& stack = progressStack().get();
          if (stack.empty() || stack.top() != progress.get()) ++wrongTop;
          // A progress object made inside an item attaches to the loop's.
          if (item % 100 == 0) {
            ParallelProgress inner(1);
            if (inner.getParent() == progress.get()) ++nested;
          }
          if (item % 250 == 0) throw std::runtime_error("counted too");
        },
        3, progress.get());
    EXPECT_EQ(failures.total, 4u);
    EXPECT_EQ(progress->getCount(), items);
    EXPECT_EQ(progress->getProgress(), 1.0);
    EXPECT_EQ(wrongTop.load(), 0);
    EXPECT_EQ(nested.load(), 10);

    // Without a progress object the items see null on top of their stack,
    // as the jobs of a Parallel without one do.
    std::atomic<int> notNull{0};
    Parallel::forEach(0, items, [&](int) {
      ProgressStack& stack = progressStack().get();
      if (stack.empty() || stack.top() != nullptr) ++notNull;
    });
    EXPECT_EQ(notNull.load(), 0);
    EXPECT_TRUE(progressStack().get().empty()) << "the calling thread's stack is left as it was";
  }
}

/// Runs `inside` on each of the pool's `workers` workers at once, each in a
/// job, once all of them are busy, and waits for them.
template <typename Inside>
void onEveryBusyWorker(int workers, Inside inside) {
  Semaphore started, go;
  Parallel busy;
  for (int i = 0; i < workers; ++i)
    busy.add([&] {
      started.post();
      go.wait();
      inside();
    });
  // The caller takes none of these jobs until every one runs on a worker.
  for (int i = 0; i < workers; ++i) started.wait();
  for (int i = 0; i < workers; ++i) go.post();
  busy.wait();
}

TEST_F(ParallelForEachTest, ALoopInsideAJobFinishesWhileEveryWorkerIsBusy) {
  constexpr int workers = 3;
  pool()->setSize(workers);
  constexpr int items = 20000;
  Hits hits(workers * items);
  std::atomic<int> next{0};
  // Each worker's job loops, and no worker is free for any loop's helpers:
  // each job's thread runs its whole range alone.
  onEveryBusyWorker(workers, [&] {
    const int first = next.fetch_add(items);
    Parallel::forEach(first, first + items,
                      [&](int index) { hits.hit(static_cast<std::size_t>(index)); });
  });
  EXPECT_EQ(hits.wrong(), std::vector<std::string>());
}

TEST_F(ParallelForEachTest, ALoopInsideALoopFinishesWhileEveryThreadIsInTheOuterOne) {
  for (const std::int32_t workers : poolSizes) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    pool()->setSize(workers);
    // With workers, one outer item per thread, held until every thread
    // holds one: the inner loops start with no worker free.
    const int outer = workers + 1;
    std::atomic<int> arrived{0};
    constexpr int inner = 5000;
    Hits hits(static_cast<std::size_t>(outer * inner));
    const Parallel::Failures failures = Parallel::forEach(0, outer, [&](int item) {
      if (workers > 0) {
        ++arrived;
        while (arrived.load() < outer) {
        }
      }
      Parallel::forEach(item * inner, (item + 1) * inner,
                        [&](int index) { hits.hit(static_cast<std::size_t>(index)); });
    });
    EXPECT_EQ(failures.total, 0u);
    EXPECT_EQ(hits.wrong(), std::vector<std::string>());
  }
}

}  // namespace
