/// @file
/// Identifiers of processing sessions.
///
/// Threads: generateSessionId may be called from any thread, also at once.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// A new identifier of 64 letters "a" to "z", drawn from the operating system's
/// secure random source: every letter equally likely, a different identifier
/// at every call, none predictable from earlier ones. The C library's random
/// state is not touched. Throws ExceptionSystem
/// "unable to read the system random source" when the system gives no random
/// bytes.
ORVAN_API std::string generateSessionId();

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
