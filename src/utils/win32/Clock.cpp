/*
 * Converts times with the C runtime and reads timers from the performance counter, whose ticks
 * count against the frequency that start stores.
 */
#include <orvan/utils/Clock.h>

#include <time.h>

#include "Win32.h"
#include "utils/ClockBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

bool backend::localCalendarTimeAt(std::int64_t seconds, std::tm& local) {
  const __time64_t moment = seconds;
  return _localtime64_s(&local, &moment) == 0;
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
  // The frequency stays as start set it, so start must come first.
  QueryPerformanceCounter(&value);
  timer.counter = value.QuadPart;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
