// The backend's half of readRegistry: it reads a string value under a full key
// path and answers how far it got, so that the portable half alone composes
// the path from the product name and words the failures. Internal to the
// library: the tests reach it through the internal target. No function here
// throws a library exception.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Where reading a registry value stopped.
enum class RegistryResult {
  Found,       ///< the value is a string, now in `value`
  OpenFailed,  ///< the key does not exist or cannot be opened
  SizeFailed,  ///< the key has no such value, or its size cannot be read
  WrongType,   ///< the value is not a string
  ReadFailed   ///< the value's data cannot be read
};

/// Reads the string value `valueName` (empty: the default value) of the key
/// `keyPath` ("SOFTWARE\Orvan Software\...", without the hive) in the current
/// user's hive when `currentUser`, else in the machine's, into `value`.
/// Releases whatever it opened before returning.
RegistryResult readRegistryValue(const std::string& keyPath, const std::string& valueName,
                                 bool currentUser, std::string& value);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
