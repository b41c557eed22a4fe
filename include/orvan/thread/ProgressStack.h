/// @file
/// The per-thread stacks of progress objects.
///
/// While a thread runs a job, the top of its stack is the progress object of the
/// job's Parallel (null when it has none); a thread that runs a job inside the
/// wait of another job holds one entry for each. A ParallelProgress made inside
/// a job finds its parent there.
///
/// Threads: `progressStack` may be called from any thread; each thread touches
/// only its own stack, without a lock.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/ThreadLocalValue.h>

#include <stack>
#include <vector>

namespace Orvan {
namespace Core {

class ParallelProgress;

/// The progress objects of the jobs that a thread runs, innermost on top.
using ProgressStack = std::stack<ParallelProgress*, std::vector<ParallelProgress*>>;

/// The library's stacks, built on first use and kept until the process ends;
/// `progressStack().get()` is the calling thread's stack, empty at first.
ORVAN_API ThreadLocalValue<ProgressStack>& progressStack();

}  // namespace Core
}  // namespace Orvan
