// What a Parallel tells of its failed jobs, and the callable and unique_ptr
// forms of `add`.
#include <orvan/thread/Parallel.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::job;

class ParallelFailuresTest : public Testing::ParallelFixture {};

/// The line of the throw in `throwFileError`.
int fileErrorLine = 0;

void throwFileError() {
  fileErrorLine = __LINE__ + 1;
  ORVAN_THROW(ExceptionFile, "cannot open %s", "Host::load", "a%d.txt");
}

/// The failures sorted by message, for rounds whose jobs finish in any order.
std::vector<Parallel::Failure> byMessage(std::vector<Parallel::Failure> failures) {
  std::sort(
      failures.begin(), failures.end(),
      [](const Parallel::Failure& a, const Parallel::Failure& b) { return a.message < b.message; });
  return failures;
}

/// One round of three failing jobs, one of each kind, and a good one.
Parallel::Failures runRound() {
  Parallel parallel;
  parallel.add(throwFileError)
      .add([] { throw std::runtime_error("100% broken %s"); })
      .add([] {})
      .add([] { throw 42; });
  parallel.wait();
  return parallel.getFailures();
}

TEST_F(ParallelFailuresTest, EachKindOfFailureIsListedWithItsSiteAndThread) {
  // Without workers the waiting thread runs every job: the test's own thread,
  // which Core::Thread did not start, and then a Thread of its own.
  class Host : public Core::Thread {
   public:
    Host() : Core::Thread("failure host") {}
    void run() override { failures = runRound(); }
    Parallel::Failures failures;
  };
  pool()->setSize(0);
  const Parallel::Failures onTestThread = runRound();
  Host host;
  host.start();
  host.join();
  for (const auto& round : {std::make_pair(onTestThread, std::string()),
                            std::make_pair(host.failures, std::string("failure host"))}) {
    SCOPED_TRACE("thread \"" + round.second + "\"");
    EXPECT_EQ(round.first.total, 3u);
    const std::vector<Parallel::Failure> listed = byMessage(round.first.first);
    ASSERT_EQ(listed.size(), 3u);
    // "100% broken %s" < "cannot open a%d.txt" < "unhandled exception"
    EXPECT_EQ(listed[0].type, "");
    EXPECT_EQ(listed[0].message, "100% broken %s");
    EXPECT_EQ(listed[0].function, "");
    EXPECT_EQ(listed[0].line, 0);
    EXPECT_EQ(listed[1].type, "ExceptionFile");
    EXPECT_EQ(listed[1].message, "cannot open a%d.txt");
    EXPECT_EQ(listed[1].function, "Host::load");
    EXPECT_NE(listed[1].file.find("ParallelFailuresTest.cpp"), std::string::npos) << listed[1].file;
    EXPECT_EQ(listed[1].line, fileErrorLine);
    EXPECT_EQ(listed[2].type, "");
    EXPECT_EQ(listed[2].message, "unhandled exception");
    for (const Parallel::Failure& failure : listed) EXPECT_EQ(failure.thread, round.second);
  }
}

TEST_F(ParallelFailuresTest, AFailureOnAWorkerNamesTheWorker) {
  pool()->setSize(1);
  Semaphore started, release;
  Parallel parallel;
  parallel.add([&] {
    started.post();
    release.wait();
    throw std::runtime_error("late");
  });
  started.wait();  // on the worker, not on this thread
  release.post();
  parallel.wait();
  const Parallel::Failures failures = parallel.getFailures();
  ASSERT_EQ(failures.first.size(), 1u);
  EXPECT_EQ(failures.first[0].thread, "Parallel::Pool thread #0");
  EXPECT_EQ(failures.first[0].message, "late");
}

TEST_F(ParallelFailuresTest, EachWaitClosesARoundOfAtMostAHundredListedFailures) {
  for (const std::int32_t workers : {0, 3}) {
    for (const bool autoDelete : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + (autoDelete ? " workers, auto-delete" : " workers"));
      pool()->setSize(workers);
      Parallel parallel;
      parallel.setAutoDelete(autoDelete);
      EXPECT_EQ(parallel.getFailures().total, 0u) << "before the first wait";
      for (int i = 0; i < 250; ++i)
        parallel.add([i] {
          if (i % 2 == 0) throw std::runtime_error(std::to_string(i));
        });
      // Not published before the round is closed by a wait.
      EXPECT_TRUE(parallel.getFailures().first.empty());
      parallel.wait();
      Parallel::Failures failures = parallel.getFailures();
      EXPECT_EQ(failures.total, 125u);
      EXPECT_EQ(failures.first.size(), Parallel::maxListedFailures);
      for (const Parallel::Failure& failure : failures.first)
        EXPECT_EQ(std::stoi(failure.message) % 2, 0) << failure.message;

      parallel.add([] { throw 7; }).add([] {});
      parallel.wait();
      failures = parallel.getFailures();
      EXPECT_EQ(failures.total, 1u);
      ASSERT_EQ(failures.first.size(), 1u);
      EXPECT_EQ(failures.first[0].message, "unhandled exception");

      parallel.add([] {});
      parallel.wait();
      EXPECT_EQ(parallel.getFailures().total, 0u);
      EXPECT_TRUE(parallel.getFailures().first.empty());
    }
  }
}

TEST_F(ParallelFailuresTest, FailuresAreStillLoggedAsBefore) {
  pool()->setSize(0);
  Parallel parallel;
  parallel.add([] { throw std::runtime_error("logged"); });
  parallel.wait();
  EXPECT_EQ(console.textsAt(ERR), std::vector<std::string>{"logged\n"});
  EXPECT_EQ(parallel.getFailures().total, 1u);
}

/// Counts the destructions of the objects it is copied into.
struct Counted {
  explicit Counted(std::atomic<int>& destroyed_) : destroyed(&destroyed_) {}
  Counted(Counted&& other) noexcept : destroyed(other.destroyed) { other.destroyed = nullptr; }
  Counted(const Counted&) = delete;
  ~Counted() {
    if (destroyed) ++*destroyed;
  }
  std::atomic<int>* destroyed;
};

TEST_F(ParallelFailuresTest, CallablesAndUniquePointersFollowTheOwnershipRules) {
  class Tracked : public Parallel::CallBack {
   public:
    Tracked(std::atomic<int>& ran_, std::atomic<int>& deleted_) : ran(ran_), deleted(deleted_) {}
    ~Tracked() override { ++deleted; }
    void call() override { ++ran; }

   private:
    std::atomic<int>& ran;
    std::atomic<int>& deleted;
  };
  for (const std::int32_t workers : {0, 3}) {
    pool()->setSize(workers);
    for (const bool autoDelete : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + (autoDelete ? " workers, auto-delete" : " workers"));
      std::atomic<int> ran{0}, destroyed{0}, calls{0};
      // An lvalue is copied into each job: the original keeps what it holds.
      const auto token = std::make_shared<int>(0);
      const auto countCalls = [token, &calls] { ++calls; };
      {
        Parallel parallel;
        parallel.setAutoDelete(autoDelete);
        for (int i = 0; i < 50; ++i) {
          // A move-only lambda, moved in: the job holds the only copy.
          Counted counted(destroyed);
          parallel.add([&ran, counted = std::move(counted)] { ++ran; });
          parallel.add(std::unique_ptr<Parallel::CallBack>(new Tracked(ran, destroyed)));
        }
        parallel.add(countCalls).add(countCalls);
        parallel.wait();
        EXPECT_EQ(ran.load(), 100);
        EXPECT_EQ(calls.load(), 2);
        EXPECT_EQ(destroyed.load(), autoDelete ? 100 : 0);
      }
      EXPECT_EQ(destroyed.load(), 100);
      EXPECT_EQ(token.use_count(), 2) << "the copies are gone, the original is whole";
    }
  }
}

/// A callable whose copy throws once `throwing` is set.
struct CopyMayThrow {
  explicit CopyMayThrow(std::atomic<int>& ran_, bool& throwing_)
      : ran(&ran_), throwing(&throwing_) {}
  CopyMayThrow(const CopyMayThrow& other) : ran(other.ran), throwing(other.throwing) {
    if (*throwing) throw std::runtime_error("copy refused");
  }
  void operator()() const { ++*ran; }
  std::atomic<int>* ran;
  bool* throwing;
};

// Callables too large for the room kept beside a job get a block of their
// own; a callable that cannot be copied leaves no job and no storage behind.
TEST_F(ParallelFailuresTest, LargeCallablesAndFailedCopiesKeepTheRules) {
  for (const std::int32_t workers : {0, 3}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    pool()->setSize(workers);
    std::atomic<int> ran{0}, destroyed{0};
    bool throwing = false;
    {
      Parallel parallel;
      parallel.setAutoDelete(true);
      for (int i = 0; i < 20; ++i) {
        std::array<char, 512> ballast{};
        ballast[i] = 1;
        Counted counted(destroyed);
        parallel.add([&ran, ballast, counted = std::move(counted)] { ran += ballast[0] + 1; });
      }
      const CopyMayThrow copyable(ran, throwing);
      parallel.add(copyable);
      throwing = true;
      EXPECT_THROW(parallel.add(copyable), std::runtime_error);
      throwing = false;
      parallel.add(copyable);
      parallel.wait();
      EXPECT_EQ(ran.load(), 20 + 1 + 2);
      EXPECT_EQ(destroyed.load(), 20);
    }
    EXPECT_EQ(destroyed.load(), 20);
  }
}

TEST_F(ParallelFailuresTest, ANullUniquePointerIsRefused) {
  Parallel parallel;
  EXPECT_THROW(parallel.add(std::unique_ptr<Parallel::CallBack>()), ExceptionCore);
  parallel.wait();
}

/// A callback that can also be called as a function: `add` must treat a
/// pointer to it as a callback, and a handle that converts to a callback
/// pointer as one too, never as callables.
class Both : public Parallel::CallBack {
 public:
  explicit Both(std::vector<std::string>& calls_) : calls(calls_) {}
  void call() override { calls.push_back("call"); }
  void operator()() { calls.push_back("operator()"); }

 private:
  std::vector<std::string>& calls;
};

struct BothHandle {
  Both* both;
  operator Parallel::CallBack*() const { return both; }
  void operator()() const { (*both)(); }
};

TEST_F(ParallelFailuresTest, PointersToCallbacksStillSelectTheClassicAdd) {
  pool()->setSize(0);
  std::vector<std::string> calls;
  {
    Parallel parallel;
    Both* both = new Both(calls);
    parallel.add(both);
    parallel.add(BothHandle{new Both(calls)});
    parallel.wait();
  }  // the Parallel deletes both callbacks: a callable copy would leak them
  EXPECT_EQ(calls, (std::vector<std::string>{"call", "call"}));
}

}  // namespace
