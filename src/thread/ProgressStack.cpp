#include <orvan/thread/ProgressStack.h>

#include <orvan/thread/Thread.h>

#include "thread/CurrentProgressStack.h"

#include <cstdint>

namespace Orvan {
namespace Core {

ThreadLocalValue<ProgressStack>& progressStack() {
  // Never destroyed: a worker may still run a job while the process runs its
  // exit handlers.
  static ThreadLocalValue<ProgressStack>* const stacks = new ThreadLocalValue<ProgressStack>();
  return *stacks;
}

ProgressStack& currentProgressStack() {
  thread_local ProgressStack* stack = nullptr;
  thread_local std::int32_t stackKey = 0;
  const std::int32_t key = Thread::getCurrentKey();
  if (!stack || key != stackKey) {
    stack = &progressStack().get();
    stackKey = key;
  }
  return *stack;
}

}  // namespace Core
}  // namespace Orvan
