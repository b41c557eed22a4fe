/// @file
/// Reading the library's settings from the system registry.
///
/// Values live under the key `"SOFTWARE\Orvan Software"` of the current user's or
/// of the machine's hive, optionally followed by the product name that the host
/// gave at initialisation. Only string values are read. Windows reads its
/// registry; other systems, which have none, read the same keys and values from
/// registry export files (UTF-8 text): $XDG_CONFIG_HOME/orvan/registry.reg
/// (default ~/.config/orvan/registry.reg) for the current user, with sections
/// `[HKEY_CURRENT_USER\...]`, and orvan/registry.reg under the first folder of
/// $XDG_CONFIG_DIRS (default /etc/xdg) for the machine, with sections
/// `[HKEY_LOCAL_MACHINE\...]`.
///
/// Threads: readRegistry may be called from any thread; each call reads the
/// registry (or its file) anew.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// The string value `valueName` (empty: the key's default value) under
/// `"SOFTWARE\Orvan Software"`, followed by `"\"` and the product name unless
/// `withoutProductKey`; in the current user's hive when `currentUser`, else in
/// the machine's. Throws ExceptionCore "unable to open the key" when the key
/// does not exist, "unable to get the key value size" when the value does not,
/// "invalid key value type" when the value is not a string and "unable to get
/// key value" when it cannot be read.
ORVAN_API std::string readRegistry(const std::string& valueName, bool currentUser,
                                   bool withoutProductKey);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
