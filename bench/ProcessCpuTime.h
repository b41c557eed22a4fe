// The processor time that the whole process has used so far, for benchmarks
// that measure what a program costs while it mostly waits.
#pragma once

namespace Orvan {
namespace Bench {

/// User plus system time of every thread of the process, in seconds:
/// GetProcessTimes on Windows, the process CPU-time clock elsewhere.
double processCpuSeconds();

}  // namespace Bench
}  // namespace Orvan
