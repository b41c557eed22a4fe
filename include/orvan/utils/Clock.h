/// @file
/// Calendar time and a monotonic timer of the platform layer.
///
/// getLocalTime reads the calendar clock in the local time zone. A Timer holds
/// one reading of a monotonic counter and the counter's frequency; the counter
/// never goes back, whatever happens to the calendar clock.
///
/// Threads: every function may be called from any thread. A Timer is a plain
/// value: each thread uses its own.
#pragma once

#include <orvan/Export.h>

#include <cstdint>

namespace Orvan {
namespace Core {
namespace Portable {

/// The local date and time: the full year, month 1 to 12, day 1 to 31, hour
/// 0 to 23, minute and second 0 to 59, weekday 0 (Sunday) to 6. The optional
/// outputs are skipped when null.
ORVAN_API void getLocalTime(int& year, int& month, int& day, int* hour = nullptr,
                            int* minute = nullptr, int* second = nullptr, int* weekday = nullptr);

/// A reading of the monotonic counter. The counter's origin is arbitrary: only
/// differences between readings mean something.
struct ORVAN_API Timer {
  /// Counts per second of the counter.
  std::int64_t frequency;
  /// The counter's value at the last start or update.
  std::int64_t counter;

  /// Reads the frequency and the counter.
  static void start(Timer& timer);
  /// Reads the counter again; the frequency stays.
  static void update(Timer& timer);
  /// The reading in milliseconds: counter * 1000 / frequency, integer division.
  static std::int64_t getMilliseconds(const Timer& timer);
  /// Milliseconds from `start` to `end`, on 32 bits: the difference wraps after
  /// 4294967295 milliseconds (about 49.7 days).
  static std::uint32_t elapsed(const Timer& start, const Timer& end);
};

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
