#include <orvan/utils/Clock.h>

#include <time.h>

#include "Win32.h"
#include "utils/ClockBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::tm backend::localCalendarTime() {
  const __time64_t now = _time64(nullptr);
  tm local{};
  _localtime64_s(&local, &now);
  return local;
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
