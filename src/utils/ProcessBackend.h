// What each backend of the platform layer provides for the process services.
// The portable Process.cpp defines every public function of
// <orvan/utils/Process.h> on these, and builds the messages; posix/Process.cpp
// and win32/Process.cpp make the system calls. Texts are UTF-8; no function
// here throws.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Absolute path of the module file that contains this library (the shared
/// library, or the executable it is linked into); empty when the system names
/// none.
std::string modulePath();

/// The process's current folder, as the system gives it; empty when it does
/// not answer.
std::string currentDirectory();

/// The system's folder for temporary files, ending with a separator.
std::string tempPath();

/// The login name of the user that the process runs as; empty when the system
/// does not answer.
std::string userName();

/// Pauses the calling thread for at least `milliseconds`, a signal included.
void pause(unsigned int milliseconds);

/// True with the variable's value (UTF-8) when `name` is set; false, `value`
/// untouched, otherwise.
bool environmentVariable(const std::string& name, std::string& value);

/// Base of the data folders when APPDATA or ALLUSERSPROFILE is missing or empty.
std::string defaultDataFolder();

/// Processors of the system as the system counts them; 0 when it does not answer.
unsigned int countProcessors();

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
