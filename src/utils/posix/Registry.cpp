#include <orvan/diagnostics/Exception.h>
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

/// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int descriptor_) : descriptor(descriptor_) {}
  ~Descriptor() { ::close(descriptor); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor; }

 private:
  int descriptor;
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
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return FileContents::unavailable;
  const Descriptor file(descriptor);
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

std::string readRegistryValue(const std::string& keyPath, const std::string& valueName,
                              bool currentUser) {
  std::string bytes;
  switch (readRegistryFile(registryFile(currentUser), bytes)) {
    case FileContents::unavailable:
      ORVAN_THROW(ExceptionCore, "unable to open the key", "Orvan::Core::Portable::readRegistry");
    case FileContents::unreadable:
      ORVAN_THROW(ExceptionCore, "unable to get key value", "Orvan::Core::Portable::readRegistry");
    case FileContents::read:
      break;
  }
  std::istringstream text(registryFileText(bytes));
  std::string value;
  const std::string hive = currentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
  const RegistryFileLookup lookup = findRegistryFileValue(text, hive + keyPath, valueName, value);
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
