// Moments of the calendar clock in the local time zone, to the millisecond.
#pragma once

#include <cstdint>

namespace Orvan {
namespace Core {
namespace Portable {

/// A moment broken down in the local time zone.
struct LocalMoment {
  int year;
  /// 1 to 12.
  int month;
  /// 1 to 31.
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
  /// How far local time is ahead of UTC at that moment, in minutes (negative
  /// west of Greenwich); daylight saving time included.
  int utcOffsetMinutes;
};

/// The moment `milliseconds` after 1970-01-01 00:00 UTC (negative: before),
/// in the local time zone. A moment that the system cannot convert comes back
/// in UTC, with an offset of 0. Any thread may call it.
LocalMoment localMomentAt(std::int64_t milliseconds);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
