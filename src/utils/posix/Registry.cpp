#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Process.h>

#include <fstream>

#include "Posix.h"
#include "utils/RegistryBackend.h"
#include "utils/RegistryFile.h"
#include "utils/posix/UserFolders.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

namespace {

/// The registry file of the current user or of the machine.
std::string registryFile(bool currentUser) {
  if (currentUser) return posix::baseFolder("XDG_CONFIG_HOME", "/.config") + "/orvan/registry.reg";
  std::string folders;
  std::string first;
  if (getEnvironmentVariable("XDG_CONFIG_DIRS", folders))
    first = folders.substr(0, folders.find(':'));
  if (first.empty()) first = "/etc/xdg";
  return first + "/orvan/registry.reg";
}

}  // namespace

std::string readRegistryValue(const std::string& keyPath, const std::string& valueName,
                              bool currentUser) {
  std::ifstream file(registryFile(currentUser), std::ios::binary);
  if (!file)
    ORVAN_THROW(ExceptionCore, "unable to open the key", "Orvan::Core::Portable::readRegistry");
  std::string value;
  const std::string hive = currentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
  const RegistryFileLookup lookup = findRegistryFileValue(file, hive + keyPath, valueName, value);
  if (file.bad())
    ORVAN_THROW(ExceptionCore, "unable to get key value", "Orvan::Core::Portable::readRegistry");
  switch (lookup) {
    case RegistryFileLookup::keyMissing:
      ORVAN_THROW(ExceptionCore, "unable to open the key", "Orvan::Core::Portable::readRegistry");
    case RegistryFileLookup::valueMissing:
      ORVAN_THROW(ExceptionCore, "unable to get the key value size",
                  "Orvan::Core::Portable::readRegistry");
    case RegistryFileLookup::notString:
      ORVAN_THROW(ExceptionCore, "invalid key value type", "Orvan::Core::Portable::readRegistry");
    case RegistryFileLookup::found:
      break;
  }
  return value;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
