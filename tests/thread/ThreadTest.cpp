#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>

#include <gtest/gtest.h>

#include "diagnostics/CapturingConsole.h"
#include "support/TestEnvironment.h"
#include "thread/ForcedUnwind.h"
#include "thread/support/ThreadProbe.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using Orvan::Core::Semaphore;
using Orvan::Core::Thread;

/// Runs a function as its work; joins in its own destructor, as a Thread whose
/// run uses its members must.
class FunctionThread : public Thread {
 public:
  explicit FunctionThread(std::function<void(FunctionThread&)> work_,
                          const std::string& name = std::string())
      : Thread(name), work(std::move(work_)) {}
  ~FunctionThread() override { join(); }

 protected:
  void run() override { work(*this); }

 private:
  std::function<void(FunctionThread&)> work;
};

/// Reports its index, then holds it until released.
struct IndexHolder {
  Semaphore ready;
  Semaphore release;
  std::int32_t index = -1;
  FunctionThread thread{[this](FunctionThread& self) {
    index = Thread::getCurrentIndex();
    EXPECT_EQ(index, self.getIndex());
    ready.post();
    release.wait();
  }};

  std::int32_t startAndReport() {
    thread.start();
    ready.wait();
    return index;
  }
  void finish() {
    release.post();
    thread.join();
  }
};

/// The index that the next thread started through Thread receives.
std::int32_t nextIndex() {
  IndexHolder probe;
  const std::int32_t index = probe.startAndReport();
  probe.finish();
  return index;
}

TEST(Thread, IndicesStartAtOneAndOtherThreadsHaveZero) {
  EXPECT_EQ(Thread::getCurrentIndex(), 0);
  // A fresh process, where no Thread has run yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(nextIndex()), testing::ExitedWithCode(1), "");
}

TEST(Thread, GivenBackIndicesAreHandedOutLastInFirstOut) {
  IndexHolder first, second, third;
  const std::int32_t a = first.startAndReport();
  const std::int32_t b = second.startAndReport();
  const std::int32_t c = third.startAndReport();
  EXPECT_GT(a, 0);
  EXPECT_TRUE(a != b && b != c && a != c);
  first.finish();
  second.finish();
  third.finish();

  IndexHolder fourth, fifth, sixth;
  EXPECT_EQ(fourth.startAndReport(), c);
  EXPECT_EQ(fifth.startAndReport(), b);
  EXPECT_EQ(sixth.startAndReport(), a);
  fourth.finish();
  fifth.finish();
  sixth.finish();
}

TEST(Thread, JoinReturnsAtOnceWhenNeverStartedOrAlreadyJoined) {
  int runs = 0;
  FunctionThread thread([&](FunctionThread&) { ++runs; });
  thread.join();
  EXPECT_FALSE(thread.isRunning());
  thread.start();
  thread.join();
  thread.join();
  EXPECT_FALSE(thread.isRunning());
  EXPECT_EQ(runs, 1);
}

/// Blocks in `run` until released; uses no member once it has reported that
/// it runs, so that the base destructor alone may wait for it.
class SlowThread : public Thread {
 public:
  SlowThread(Semaphore& started_, Semaphore& release_, std::atomic<bool>& finished_)
      : started(&started_), release(&release_), finished(&finished_) {}

 protected:
  void run() override {
    Semaphore* const release_ = release;
    std::atomic<bool>* const finished_ = finished;
    started->post();
    release_->wait();
    finished_->store(true);
  }

 private:
  Semaphore* started;
  Semaphore* release;
  std::atomic<bool>* finished;
};

TEST(Thread, DestructorWaitsUntilRunHasReturned) {
  Semaphore started, release;
  std::atomic<bool> finished{false};
  auto thread = std::make_unique<SlowThread>(started, release, finished);
  thread->start();
  started.wait();
  release.post();
  thread.reset();
  EXPECT_TRUE(finished.load());
}

TEST(Thread, ExitEndsTheThreadAtOnceAndGivesItsIndexBack) {
  std::int32_t index = -1;
  bool reached = false;
  FunctionThread thread([&](FunctionThread& self) {
    index = self.getIndex();
    self.exit();
    reached = true;
  });
  thread.start();
  thread.join();
  EXPECT_FALSE(reached);
  EXPECT_FALSE(thread.isRunning());
  EXPECT_EQ(nextIndex(), index);
}

/// Blocks the end of the thread that owns it, after `exit` has returned control
/// to the system: the destructor of a thread-local object runs there.
struct EndOfThread {
  Semaphore reached;
  Semaphore release;
  std::atomic<bool> over{false};
};
EndOfThread* endOfThread = nullptr;

struct ThreadEndBlocker {
  ~ThreadEndBlocker() {
    endOfThread->reached.post();
    endOfThread->release.wait();
    // Ends slowly, so that a join that does not wait for the end is caught.
    Semaphore busy;
    for (int i = 0; i < 1000; ++i) {
      busy.post();
      busy.wait();
    }
    endOfThread->over.store(true);
  }
};

/// Ends through `exit` with a thread-local ThreadEndBlocker alive; has no
/// members, so that the base destructor alone may reap it.
class ExitingThread : public Thread {
 protected:
  void run() override {
    thread_local ThreadEndBlocker blocker;
    (void)blocker;
    exit();
  }
};

TEST(Thread, AThreadThatEndedThroughExitIsStillReaped) {
  // Both ways of reaping must wait for the system thread although the Thread
  // no longer counts as running.
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "destructor" : "join");
    EndOfThread end;
    endOfThread = &end;
    auto thread = std::make_unique<ExitingThread>();
    thread->start();
    end.reached.wait();
    EXPECT_FALSE(thread->isRunning());
    end.release.post();
    if (byDestructor)
      thread.reset();
    else
      thread->join();
    EXPECT_TRUE(end.over.load());
    thread.reset();
    endOfThread = nullptr;
  }
}

TEST(Thread, TerminateEndsAThreadBlockedInAWait) {
  Semaphore ready, never;
  std::int32_t index = -1;
  bool reached = false;
  FunctionThread thread([&](FunctionThread& self) {
    index = self.getIndex();
    ready.post();
    never.wait();
    reached = true;
  });
  thread.start();
  ready.wait();
  thread.terminate();
  EXPECT_FALSE(thread.isRunning());
  thread.terminate();  // not running any more: nothing to do
  thread.join();
  EXPECT_FALSE(reached);
  EXPECT_EQ(nextIndex(), index) << "the index comes back once the thread is reaped";
}

TEST(Thread, CatchAllLetsTheThreadEnd_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows threads end without unwinding";
  bool ordinaryCaught = false;
  bool swallowed = false;
  bool reached = false;
  FunctionThread thread([&](FunctionThread& self) {
    try {
      throw 42;
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();  // an ordinary exception stays caught
      ordinaryCaught = true;
    }
    try {
      self.exit();
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      swallowed = true;
    }
    reached = true;
  });
  thread.start();
  thread.join();  // without the rethrow the process aborts
  EXPECT_TRUE(ordinaryCaught);
  EXPECT_FALSE(swallowed);
  EXPECT_FALSE(reached);
}

TEST(Thread, UnwindingAfterExitHoldsNoIndex_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows threads end without unwinding";
  struct RecordIndex {
    std::int32_t* seen;
    ~RecordIndex() { *seen = Thread::getCurrentIndex(); }
  };
  std::int32_t during = -1, after = -1;
  FunctionThread thread([&](FunctionThread& self) {
    RecordIndex record{&after};
    during = Thread::getCurrentIndex();
    self.exit();
  });
  thread.start();
  thread.join();
  EXPECT_GT(during, 0);
  EXPECT_EQ(after, 0) << "the index was given back before the stack unwound";
}

TEST(Thread, StartThatCannotCreateTheThreadThrowsAndLeavesItIdle_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "no way to make thread creation fail";
  bool ran = false;
  FunctionThread thread([&](FunctionThread&) { ran = true; });
  ASSERT_TRUE(Orvan::Testing::setThreadCreationFailing(true));
  try {
    thread.start();
    ADD_FAILURE() << "start succeeded";
  } catch (const Orvan::ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(), "error while creating a new thread");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::createThread");
  }
  ASSERT_TRUE(Orvan::Testing::setThreadCreationFailing(false));
  EXPECT_FALSE(thread.isRunning());
  thread.join();  // nothing to wait for
  thread.start();
  thread.join();
  EXPECT_TRUE(ran);
}

TEST(Thread, JoinFromTheThreadItselfThrows) {
  std::string message;
  FunctionThread thread([&](FunctionThread& self) {
    try {
      self.join();
    } catch (const Orvan::ExceptionSystem& e) {
      message = e.getMessage();
    }
  });
  thread.start();
  thread.join();
  EXPECT_EQ(message, "unable to join a thread");
}

// The destructor cannot join the thread that runs it: it logs the refusal and
// goes on, and the rest of the thread no longer touches the object.
TEST(Thread, ADestructorThatCannotJoinLogsAndGoesOn) {
  class SelfDeleting : public Thread {
   public:
    std::uintptr_t* token;
    std::int32_t* indexAfter;
    Semaphore* deleted;

   protected:
    void run() override {
      *token = Orvan::Testing::currentThreadToken();
      std::int32_t* const index = indexAfter;
      Semaphore* const done = deleted;
      delete this;
      *index = Thread::getCurrentIndex();
      done->post();
    }
  };
  Orvan::Testing::CapturingConsole console;
  Orvan::Core::Singleton<Orvan::Core::OrvanCore>::getInstance()->setConsole(&console);
  std::uintptr_t token = 0;
  std::int32_t indexAfter = -1;
  Semaphore deleted;
  auto* thread = new SelfDeleting;
  thread->token = &token;
  thread->indexAfter = &indexAfter;
  thread->deleted = &deleted;
  thread->start();
  deleted.wait();
  // The thread still ends on its own; nothing of it may touch the object.
  EXPECT_TRUE(Orvan::Testing::waitForThreadEnd(token));
  const auto lines = console.lines;
  Orvan::Core::Singleton<Orvan::Core::SingletonManager>::destroyInstance();

  EXPECT_EQ(indexAfter, 0) << "the index was given back";
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, Orvan::Core::EXC);
  EXPECT_EQ(
      lines[0].second.rfind("Exception caught in function Orvan::Core::Thread::~Thread at ", 0), 0u)
      << lines[0].second;
  EXPECT_EQ(lines[2], std::make_pair(static_cast<int>(Orvan::Core::ERR),
                                     std::string("unable to join a thread\n")));
}

TEST(Thread, NamesReachTheSystemAndStayDistinct) {
  Semaphore named;
  std::string seen[2];
  auto readName = [&](int slot) {
    return [&, slot](FunctionThread&) {
      named.wait();  // the name is given right after the thread is created
      seen[slot] = Orvan::Testing::currentThreadName();
    };
  };
  FunctionThread twelve(readName(0), "Parallel::Pool thread #12");
  FunctionThread thirteen(readName(1), "Parallel::Pool thread #13");
  twelve.start();
  thirteen.start();
  named.post();
  named.post();
  twelve.join();
  thirteen.join();
  if (Orvan::Testing::onWindows()) {
    EXPECT_EQ(seen[0], "Parallel::Pool thread #12");
    EXPECT_EQ(seen[1], "Parallel::Pool thread #13");
  } else {
    EXPECT_EQ(seen[0], "Parall~read #12");
    EXPECT_EQ(seen[1], "Parall~read #13");
  }
}

}  // namespace
