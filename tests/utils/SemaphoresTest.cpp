#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Semaphores.h>
#include <orvan/utils/Threads.h>

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "thread/support/ThreadProbe.h"

#include <cstdint>
#include <string>

namespace {

namespace Portable = Orvan::Core::Portable;

/// A semaphore of the platform layer for the length of a test.
struct ScopedSemaphore {
  explicit ScopedSemaphore(std::int32_t count) { Portable::initSemaphore(handle, count); }
  ~ScopedSemaphore() { Portable::destroySemaphore(handle); }
  Portable::SemaphoreHandle handle;
};

TEST(Semaphores, TrywaitTakesAUnitOnlyWhenOneIsThere) {
  ScopedSemaphore empty(0);
  EXPECT_FALSE(Portable::trywaitSemaphore(empty.handle));

  ScopedSemaphore one(1);
  EXPECT_TRUE(Portable::trywaitSemaphore(one.handle));
  EXPECT_FALSE(Portable::trywaitSemaphore(one.handle));
  Portable::postSemaphore(one.handle);
  Portable::waitSemaphore(one.handle);  // hangs, failing through the time-out, if the post was lost
  EXPECT_FALSE(Portable::trywaitSemaphore(one.handle));
}

TEST(Semaphores, PostAtTheMaximumThrowsAndKeepsTheCount) {
  ScopedSemaphore full(Portable::maximumSemaphoreCount);
  try {
    Portable::postSemaphore(full.handle);
    FAIL() << "a post beyond the maximum count was accepted";
  } catch (const Orvan::ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(), "semaphore post error");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::postSemaphore");
  }
  // Still at the maximum: one unit taken makes room for exactly one post.
  EXPECT_TRUE(Portable::trywaitSemaphore(full.handle));
  Portable::postSemaphore(full.handle);
  EXPECT_THROW(Portable::postSemaphore(full.handle), Orvan::ExceptionSystem);
}

TEST(Semaphores, NegativeInitialCountThrowsWithTheSystemCode) {
  Portable::SemaphoreHandle handle;
  try {
    Portable::initSemaphore(handle, -1);
    Portable::destroySemaphore(handle);
    FAIL() << "a negative count was accepted";
  } catch (const Orvan::ExceptionSystem& e) {
    // EINVAL on POSIX, ERROR_INVALID_PARAMETER on Windows.
    const int code = Orvan::Testing::onWindows() ? 87 : 22;
    EXPECT_EQ(e.getMessage(),
              "error while initializing semaphore (errno=" + std::to_string(code) + ")");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::initSemaphore");
  }
}

struct InterruptedWaiter {
  ScopedSemaphore ready{0};
  ScopedSemaphore target{0};
  std::uintptr_t token = 0;
  std::string failure;
};

std::uint32_t waitThroughInterruptions(void* argument) {
  auto* waiter = static_cast<InterruptedWaiter*>(argument);
  waiter->token = Orvan::Testing::currentThreadToken();
  Portable::postSemaphore(waiter->ready.handle);
  // Keeps waiting after a failure, so that the test reports it instead of
  // signalling a thread that has gone.
  for (;;) {
    try {
      Portable::waitSemaphore(waiter->target.handle);
      return 0;
    } catch (const Orvan::Exception& e) {
      waiter->failure = e.getMessage();
    }
  }
}

TEST(Semaphores, WaitIsResumedAfterASignal_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows waits are not interrupted by signals";
  InterruptedWaiter waiter;
  Portable::ThreadHandle thread = Portable::createThread(waitThroughInterruptions, &waiter);
  Portable::waitSemaphore(waiter.ready.handle);
  // The waiter has nothing to do but wait, so most of these land inside sem_wait.
  bool interrupted = true;
  for (int i = 0; i < 100 && interrupted; ++i)
    interrupted = Orvan::Testing::interruptThread(waiter.token);
  Portable::postSemaphore(waiter.target.handle);
  Portable::joinThread(thread);
  if (!interrupted) GTEST_SKIP() << "signals are held back under the thread sanitizer";
  EXPECT_EQ(waiter.failure, "");
}

}  // namespace
