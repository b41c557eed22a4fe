/*
 * Composes a key path, lets the platform backend read one string value under it, and turns each
 * way the read can stop short into an ExceptionCore with its own message.
 */
#include <orvan/utils/Registry.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Exception.h>

#include "utils/RegistryBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

std::string readRegistry(const std::string& valueName, bool currentUser, bool withoutProductKey) {
  std::string keyPath = "SOFTWARE\\Orvan Software";
  // A product named "X" is read from "SOFTWARE\Orvan Software\X"; with the flag set, the read
  // stays at the parent key.
  if (!withoutProductKey) {
    // Upward read: the product's own key carries the core module's product
    // name, which is empty before initialisation.
    keyPath += "\\" + Singleton<OrvanCore>::getInstance()->getProductName();
  }
  std::string value;
  switch (backend::readRegistryValue(keyPath, valueName, currentUser, value)) {
    case backend::RegistryResult::Found:
      return value;
    case backend::RegistryResult::OpenFailed:
      ORVAN_THROW(ExceptionCore, "unable to open the key", "Orvan::Core::Portable::readRegistry");
    case backend::RegistryResult::SizeFailed:
      ORVAN_THROW(ExceptionCore, "unable to get the key value size",
                  "Orvan::Core::Portable::readRegistry");
    case backend::RegistryResult::WrongType:
      ORVAN_THROW(ExceptionCore, "invalid key value type", "Orvan::Core::Portable::readRegistry");
    // Leaves the switch for the throw at the end, so no path finishes without either a value or an
    // exception.
    case backend::RegistryResult::ReadFailed:
      break;
  }
  ORVAN_THROW(ExceptionCore, "unable to get key value", "Orvan::Core::Portable::readRegistry");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
