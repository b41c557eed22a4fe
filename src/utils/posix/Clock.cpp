#include <orvan/utils/Clock.h>

#include "Posix.h"
#include "utils/ClockBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// The monotonic clock is read in nanoseconds and reported in units of 100
/// nanoseconds, a counter of 10 MHz.
constexpr std::int64_t countsPerSecond = 10000000;

std::int64_t readCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * countsPerSecond + now.tv_nsec / 100;
}

}  // namespace

bool backend::localCalendarTimeAt(std::int64_t seconds, std::tm& local) {
  const time_t moment = static_cast<time_t>(seconds);
  return localtime_r(&moment, &local) != nullptr;
}

void Timer::start(Timer& timer) {
  timer.frequency = countsPerSecond;
  timer.counter = readCounter();
}

void Timer::update(Timer& timer) { timer.counter = readCounter(); }

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
