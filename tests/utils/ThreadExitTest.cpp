// The backend of the calls at thread end, as the portable half and the
// library's per-thread state rely on it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "utils/ThreadExitBackend.h"

namespace {

namespace backend = Orvan::Core::Portable::backend;

std::atomic<int> calls{0};
std::atomic<std::intptr_t> sum{0};

void countEnd(void* value) {
  ++calls;
  sum += reinterpret_cast<std::intptr_t>(value);
}

TEST(ThreadExit, EveryThreadThatEndsWithAValueIsCalledBackWithIt) {
  std::uint32_t slot = 0;
  ASSERT_TRUE(backend::createThreadExitSlot(&countEnd, slot));
  const auto endWith = [slot](std::intptr_t value) {
    std::thread([slot, value] {
      EXPECT_TRUE(backend::setThreadExitValue(slot, reinterpret_cast<void*>(value)));
    }).join();
  };
  endWith(5);
  std::thread([] {}).join();  // no value: no call
  endWith(7);
  endWith(0);  // null counts as no value
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(sum.load(), 12);
}

}  // namespace
