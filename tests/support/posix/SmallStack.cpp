/*
 * Runs the work on a pthread created with the requested stack size and joins it. The work is
 * passed by address, which stays valid because the caller waits for the thread.
 */
#include "support/SmallStack.h"

#include <pthread.h>

#include <gtest/gtest.h>

namespace Orvan {
namespace Testing {

namespace {

void* runWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // Sizes below the system's minimum are refused, which fails the test before a thread starts.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  const int created =
      pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace Testing
}  // namespace Orvan
