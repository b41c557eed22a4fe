/*
 * Turns moments into local calendar fields and timer counts into milliseconds. Time zone rules
 * come from the backend; when it cannot convert a moment, localMomentAt falls back on the UTC
 * arithmetic here. It then derives the zone offset by turning the fields back into seconds and
 * subtracting the original moment.
 */
#include <orvan/utils/Clock.h>

#include "utils/ClockBackend.h"
#include "utils/LocalTime.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar
/// (month 1 to 12), negative before it.
std::int64_t daysFromEpoch(std::int64_t year, int month, int day) {
  // Years here start in March, so the leap day comes last and shifts no month's start.
  year -= month <= 2;
  // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // April is shifted month 1: (153 + 2) / 5 = 31 days precede it.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/// `seconds` after the epoch as a UTC calendar date and time.
std::tm utcCalendarTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates towards zero, so second -1 must become day -1 at 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The inverse of daysFromEpoch.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing: the era's last day, 146096, gives 145999 / 365 = 399,
  // not 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  std::tm utc{};
  utc.tm_year = static_cast<int>(yearOfEra + era * 400 + (month <= 2) - 1900);
  utc.tm_mon = month - 1;
  utc.tm_mday = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  utc.tm_hour = static_cast<int>(rest / 3600);
  utc.tm_min = static_cast<int>(rest / 60 % 60);
  utc.tm_sec = static_cast<int>(rest % 60);
  return utc;
}

}  // namespace

void getLocalTime(int& year, int& month, int& day, int* hour, int* minute, int* second,
                  int* weekday) {
  std::tm local{};
  backend::localCalendarTimeAt(static_cast<std::int64_t>(std::time(nullptr)), local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  if (hour) *hour = local.tm_hour;
  if (minute) *minute = local.tm_min;
  if (second) *second = local.tm_sec;
  if (weekday) *weekday = local.tm_wday;
}

LocalMoment localMomentAt(std::int64_t milliseconds) {
  std::int64_t seconds = milliseconds / 1000;
  int millisecond = static_cast<int>(milliseconds % 1000);
  if (millisecond < 0) {
    millisecond += 1000;
    --seconds;
  }
  std::tm local{};
  // With UTC fields the offset computed below comes out as 0.
  if (!backend::localCalendarTimeAt(seconds, local)) local = utcCalendarTime(seconds);
  // The local clock reading taken as if it were UTC, less the moment itself:
  // the zone's offset, daylight saving time included, at that moment.
  const std::int64_t localSeconds =
      daysFromEpoch(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // The offset is in minutes, positive when local time is ahead: 19800 seconds give 330.
  return LocalMoment{local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday,        local.tm_hour,
                     local.tm_min,         local.tm_sec,
                     millisecond,          static_cast<int>((localSeconds - seconds) / 60)};
}

std::int64_t Timer::getMilliseconds(const Timer& timer) {
  // Multiplies first to keep fractions of a second: 1500 counts at frequency 1000000 give 1, not
  // 0.
  return timer.counter * 1000 / timer.frequency;
}

std::uint32_t Timer::elapsed(const Timer& start, const Timer& end) {
  // Unsigned subtraction survives a wrap of the 32-bit count: from 4294967290 to 4294967301, cut
  // to 5, gives 11.
  return static_cast<std::uint32_t>(getMilliseconds(end)) -
         static_cast<std::uint32_t>(getMilliseconds(start));
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
