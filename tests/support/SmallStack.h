// Running a piece of work on a thread whose stack is much smaller than the
// default, so that work whose stack use grows with its input fails visibly
// (the process crashes) instead of passing by luck of a large default stack.
#pragma once

#include <cstddef>
#include <functional>

namespace Orvan {
namespace Testing {

/// Runs `work` on a new thread with a stack of `stackBytes` and waits for it.
/// Fails the current test when the thread cannot be created.
void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace Testing
}  // namespace Orvan
