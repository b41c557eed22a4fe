#include <orvan/utils/Clock.h>

#include <time.h>

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {

void getLocalTime(int& year, int& month, int& day, int* hour, int* minute, int* second,
                  int* weekday) {
  const __time64_t now = _time64(nullptr);
  tm local{};
  _localtime64_s(&local, &now);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  if (hour) *hour = local.tm_hour;
  if (minute) *minute = local.tm_min;
  if (second) *second = local.tm_sec;
  if (weekday) *weekday = local.tm_wday;
}

void Timer::start(Timer& timer) {
  LARGE_INTEGER value;
  QueryPerformanceFrequency(&value);
  timer.frequency = value.QuadPart;
  QueryPerformanceCounter(&value);
  timer.counter = value.QuadPart;
}

void Timer::update(Timer& timer) {
  LARGE_INTEGER value;
  QueryPerformanceCounter(&value);
  timer.counter = value.QuadPart;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
