/*
 * Starts real threads to check which exit code a join reports and that naming a thread prints
 * nothing. Two entries end at once; the third announces itself on one semaphore and then blocks on
 * another, so that a test can act on a thread that is still alive. Each thread is joined before
 * the objects handed to it go out of scope.
 */
#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Semaphores.h>
#include <orvan/utils/Threads.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

namespace Portable = Orvan::Core::Portable;

std::uint32_t returnFortyTwo(void*) { return 42; }

std::uint32_t exitEarly(void* reached) {
  // Ends the thread with code 0, so the 42 below would reach the join if this call came back.
  Portable::exitThread();
  *static_cast<bool*>(reached) = true;  // never runs
  return 42;
}

struct Blocked {
  Blocked() {
    Portable::initSemaphore(ready, 0);
    Portable::initSemaphore(never, 0);
  }
  ~Blocked() {
    Portable::destroySemaphore(ready);
    Portable::destroySemaphore(never);
  }
  Portable::SemaphoreHandle ready;
  Portable::SemaphoreHandle never;
};

std::uint32_t blockForever(void* argument) {
  auto* blocked = static_cast<Blocked*>(argument);
  Portable::postSemaphore(blocked->ready);
  Portable::waitSemaphore(blocked->never);  // a cancellation point on POSIX
  return 42;
}

TEST(Threads, JoinReportsTheExitCodeOfEachWayToEnd) {
  // 7 is none of the expected codes, so a join that left the variable alone would be noticed.
  std::uint32_t code = 7;
  Portable::joinThread(Portable::createThread(returnFortyTwo, nullptr), &code);
  EXPECT_EQ(code, 42u) << "returned from the entry";

  bool reached = false;
  code = 7;
  Portable::joinThread(Portable::createThread(exitEarly, &reached), &code);
  EXPECT_EQ(code, 0u) << "ended with exitThread";
  EXPECT_FALSE(reached);

  Blocked blocked;
  Portable::ThreadHandle thread = Portable::createThread(blockForever, &blocked);
  // Waits until the entry has begun, so that the kill does not hit a thread that has yet to run
  // it.
  Portable::waitSemaphore(blocked.ready);
  Portable::terminateThread(thread);
  code = 7;
  Portable::joinThread(thread, &code);
  EXPECT_EQ(code, 0u) << "killed with terminateThread";
}

TEST(Threads, NamingAThreadWithoutDebuggerIsSilent) {
  Blocked blocked;
  Portable::ThreadHandle thread = Portable::createThread(blockForever, &blocked);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Portable::setThreadName(thread, "Parallel::Pool thread #12");
  Portable::setThreadName(thread, "");
  const std::string output = testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();
  // Lets the thread return even if it has not reached its wait yet, since the semaphore keeps the
  // unit. Without this post the join would hang.
  Portable::postSemaphore(blocked.never);
  Portable::joinThread(thread);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "");
}

}  // namespace
