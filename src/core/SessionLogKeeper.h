// Keeps session log files open after their core module has gone.
#pragma once

#include <orvan/IO/RegularFile.h>

namespace Orvan {
namespace Core {
namespace SessionLogKeeper {

/// Takes ownership of a session log whose core module is being destroyed (or
/// that a new `initialize` replaces). The file stays open, so that what was
/// written stays where it is, and is closed and freed at process exit.
void retire(RegularFile* log);

}  // namespace SessionLogKeeper
}  // namespace Core
}  // namespace Orvan
