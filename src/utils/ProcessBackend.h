// What each backend of the platform layer provides for the process services.
// The portable Process.cpp defines every public function of
// <orvan/utils/Process.h> on these, and builds the messages; posix/Process.cpp
// and win32/Process.cpp make the system calls. Texts are UTF-8; no function
// here throws.
#pragma once

#include <cstdint>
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

/// The system's id of the calling process.
std::uint64_t processId();

/// What the system tells of a process that an id names.
enum class ProcessLife {
  Running,  ///< it runs; its start time is known
  Ended,    ///< no process has the id, or the one that has it has ended
  Unknown   ///< a process has the id but the system does not let it be inspected
};

/// Whether process `id` runs and, when it does, when it started, in the
/// system's own units (clock ticks since boot on Linux, the 100 ns units of a
/// file time on Windows): a later process that gets the same id has another
/// start time.
ProcessLife processLife(std::uint64_t id, std::uint64_t& startTime);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
