#include <orvan/utils/Clock.h>

#include "utils/ClockBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void getLocalTime(int& year, int& month, int& day, int* hour, int* minute, int* second,
                  int* weekday) {
  const std::tm local = backend::localCalendarTime();
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  if (hour) *hour = local.tm_hour;
  if (minute) *minute = local.tm_min;
  if (second) *second = local.tm_sec;
  if (weekday) *weekday = local.tm_wday;
}

std::int64_t Timer::getMilliseconds(const Timer& timer) {
  return timer.counter * 1000 / timer.frequency;
}

std::uint32_t Timer::elapsed(const Timer& start, const Timer& end) {
  return static_cast<std::uint32_t>(getMilliseconds(end)) -
         static_cast<std::uint32_t>(getMilliseconds(start));
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
