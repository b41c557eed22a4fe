#include <orvan/utils/Registry.h>

#include <orvan/core/OrvanCore.h>

#include "utils/RegistryBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::string readRegistry(const std::string& valueName, bool currentUser, bool withoutProductKey) {
  std::string keyPath = "SOFTWARE\\Orvan Software";
  if (!withoutProductKey) {
    // The product's own key; before initialisation the product name is empty.
    keyPath += "\\" + Singleton<OrvanCore>::getInstance()->getProductName();
  }
  return backend::readRegistryValue(keyPath, valueName, currentUser);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
