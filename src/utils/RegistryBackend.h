// The backend's half of readRegistry: it reads a string value under a full key
// path, so that the portable half alone composes the path from the product
// name. Internal to the library: the tests reach it through the internal target.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// The string value `valueName` (empty: the default value) of the key
/// `keyPath` ("SOFTWARE\Orvan Software\...", without the hive) in the current
/// user's hive when `currentUser`, else in the machine's. Throws the
/// ExceptionCore failures of readRegistry.
std::string readRegistryValue(const std::string& keyPath, const std::string& valueName,
                              bool currentUser);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
