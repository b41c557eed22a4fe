#include "support/SmallStack.h"

#include "support/win32/Windows.h"

#include <gtest/gtest.h>

namespace Orvan {
namespace Testing {

namespace {

DWORD WINAPI runWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
  // The size is the reserve, not only the first commit: the thread cannot grow
  // beyond it.
  HANDLE thread =
      CreateThread(nullptr, stackBytes, runWork, const_cast<std::function<void()>*>(&work),
                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
}

}  // namespace Testing
}  // namespace Orvan
