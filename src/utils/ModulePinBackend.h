// What each backend of the platform layer provides to pin the library's
// module. The portable ModulePin.cpp pins once and builds the message;
// posix/ModulePin.cpp and win32/ModulePin.cpp make the system calls. No
// function here throws.
#pragma once

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Makes the module that contains this function stay loaded until the process
/// ends, whatever unloads it; true when it is pinned (or is the program
/// itself), false when the system refuses.
bool pinModule();

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
