#include <orvan/utils/Registry.h>

#include "utils/RegistryBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::string readRegistry(const std::string& valueName, bool currentUser, bool withoutProductKey) {
  std::string keyPath = "SOFTWARE\\Orvan Software";
  if (!withoutProductKey) {
    // TODO(lead): append "\\" and the product name of the core module,
    // Singleton<OrvanCore>::getInstance()->getProductName(), once OrvanCore
    // exists on main.
    keyPath += "\\";
  }
  return backend::readRegistryValue(keyPath, valueName, currentUser);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
