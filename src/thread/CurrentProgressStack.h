// The calling thread's progress stack, found in progressStack once per thread.
#pragma once

#include <orvan/thread/ProgressStack.h>

namespace Orvan {
namespace Core {

/// The same stack as progressStack().get(). The lookup locks the stacks'
/// map, which every worker would otherwise take twice per job; the answer is
/// kept per thread together with the key it was found for, and looked up
/// again when the thread's key changes.
ProgressStack& currentProgressStack();

}  // namespace Core
}  // namespace Orvan
