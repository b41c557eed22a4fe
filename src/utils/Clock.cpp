#include <orvan/utils/Clock.h>

namespace Orvan {
namespace Core {
namespace Portable {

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
