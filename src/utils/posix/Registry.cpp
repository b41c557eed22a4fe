#include <orvan/diagnostics/Log.h>
#include <orvan/utils/Process.h>

#include <cstddef>
#include <sstream>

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

/// The largest registry file that is read. Real ones are a few KiB; a larger
/// one is not worth holding in memory to look one value up.
constexpr std::size_t largestRegistryFile = 16 * 1024 * 1024;

enum class FileContents {
  unavailable,  ///< missing, or refused: the key cannot be opened
  unreadable,   ///< a read failed
  read          ///< the bytes are there
};

FileContents refuse(const std::string& path, const char* reason) {
  Log::log("Registry file %s is not read: %s\n", path.c_str(), reason);
  return FileContents::unavailable;
}

/// Reads the whole registry file at `path` into `bytes`. Only a regular file
/// of at most `largestRegistryFile` bytes is read: a device such as /dev/zero
/// or a FIFO with an endless writer would never end, and a FIFO without a
/// writer would block the open for ever, which is why the open does not wait.
FileContents readRegistryFile(const std::string& path, std::string& bytes) {
  const posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.isOpen()) return FileContents::unavailable;
  struct stat status;
  if (::fstat(file.get(), &status) != 0) return FileContents::unreadable;
  if (!S_ISREG(status.st_mode)) return refuse(path, "not a regular file");
  const char* const tooLarge = "larger than 16 MiB";
  if (status.st_size > static_cast<off_t>(largestRegistryFile)) return refuse(path, tooLarge);
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char block[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(file.get(), block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return FileContents::unreadable;
    if (count == 0) return FileContents::read;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(count) > largestRegistryFile)
      return refuse(path, tooLarge);
    bytes.append(block, static_cast<std::size_t>(count));
  }
}

}  // namespace

RegistryResult readRegistryValue(const std::string& keyPath, const std::string& valueName,
                                 bool currentUser, std::string& value) {
  std::string bytes;
  switch (readRegistryFile(registryFile(currentUser), bytes)) {
    case FileContents::unavailable:
      return RegistryResult::OpenFailed;
    case FileContents::unreadable:
      return RegistryResult::ReadFailed;
    case FileContents::read:
      break;
  }
  std::istringstream text(registryFileText(bytes));
  const std::string hive = currentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
  switch (findRegistryFileValue(text, hive + keyPath, valueName, value)) {
    case RegistryFileLookup::keyMissing:
      return RegistryResult::OpenFailed;
    case RegistryFileLookup::valueMissing:
      return RegistryResult::SizeFailed;
    case RegistryFileLookup::notString:
      return RegistryResult::WrongType;
    case RegistryFileLookup::found:
      break;
  }
  return RegistryResult::Found;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
