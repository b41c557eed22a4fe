// What each backend provides to the portable clock code.
#pragma once

#include <cstdint>
#include <ctime>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// The calendar time `seconds` after 1970-01-01 00:00 UTC, broken down in the
/// local time zone; false when the system cannot (a time outside its range).
bool localCalendarTimeAt(std::int64_t seconds, std::tm& local);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
