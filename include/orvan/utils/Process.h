/// @file
/// Process and environment services of the platform layer.
///
/// The running program's file, the current and temporary folders, the per-user
/// and all-users data folders, the user's name, the processor count, pausing the
/// calling thread and reading environment variables. Every text is UTF-8, also
/// where the system speaks UTF-16.
///
/// Threads: every function may be called from any thread. The current folder
/// and the environment are process-wide values that other threads may change
/// between two calls; a host thread that changes the environment while
/// another reads it races with it, as the C library's own readers do.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Absolute path of the module file that holds this library: the program when
/// the library is linked into it statically, otherwise the shared library, or
/// the plugin (a shared object or DLL) that links the static library. Its
/// folder is the installation folder (OrvanCore::getInstallationDirectory).
/// Throws ExceptionSystem "unable get program path" when the system names no
/// module.
ORVAN_API std::string getProgramPath();

/// The process's current folder, as the system gives it.
ORVAN_API std::string getCurrentDirectory();

/// The system's folder for temporary files, ending with a separator: on Windows
/// as the system gives it (with its trailing backslash); elsewhere TMPDIR, or
/// "/tmp" when TMPDIR is missing or empty, with a trailing "/".
ORVAN_API std::string getTempPath();

/// The all-users data folder for `name`: ALLUSERSPROFILE, backslashes turned
/// into "/", then "/" and `name`. Without the variable (or when it is empty)
/// the base is the current folder on Windows and the user's data folder
/// elsewhere (XDG_DATA_HOME, else ~/.local/share).
ORVAN_API std::string getAllUsersProfilePath(const std::string& name);

/// The per-user data folder for `name`: as getAllUsersProfilePath, with APPDATA.
ORVAN_API std::string getAppDataPath(const std::string& name);

/// The login name of the user that the process runs as; empty when the system
/// does not answer.
ORVAN_API std::string getUserName();

/// The number of processors of the system (not only those that the process may
/// use), at least 1. Counted on the first call and cached for the life of the
/// process: later calls return the same number.
ORVAN_API unsigned int getCPUCoreCount();

/// Pauses the calling thread for at least `milliseconds`.
ORVAN_API void sleep(unsigned int milliseconds);

/// True when the variable `name` is set, its value then in `value` (UTF-8);
/// false, and `value` untouched, when it is not set.
ORVAN_API bool getEnvironmentVariable(const std::string& name, std::string& value);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
