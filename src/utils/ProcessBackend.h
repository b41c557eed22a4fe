// The parts of the process services that differ between backends and that the
// portable src/utils/Process.cpp builds on. Internal to the library.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Base of the data folders when APPDATA or ALLUSERSPROFILE is missing or empty.
std::string defaultDataFolder();

/// Processors of the system as the system counts them; 0 when it does not answer.
unsigned int countProcessors();

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
