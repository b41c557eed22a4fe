// What each backend provides to the portable clock code.
#pragma once

#include <ctime>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// The current calendar time, broken down in the local time zone.
std::tm localCalendarTime();

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
