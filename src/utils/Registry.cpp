#include <orvan/utils/Registry.h>

#include <orvan/core/OrvanCore.h>

#include "utils/RegistryBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::string readRegistry(const std::string& valueName, bool currentUser, bool withoutProductKey) {
  std::string keyPath = "SOFTWARE\\Orvan Software";
  if (!withoutProductKey) {
    // Upward read: the product's own key carries the core module's product
    // name, which is empty before initialisation.
    keyPath += "\\" + Singleton<OrvanCore>::getInstance()->getProductName();
  }
  return backend::readRegistryValue(keyPath, valueName, currentUser);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
