#include <fcntl.h>
#include <unistd.h>

#include "support/Files.h"

namespace Orvan {
namespace Testing {

HeldFile::HeldFile(const std::string& path) : handle(::open(path.c_str(), O_RDONLY)) {}

HeldFile::~HeldFile() {
  if (isHeld()) ::close(static_cast<int>(handle));
}

bool HeldFile::isHeld() const { return handle >= 0; }

bool giveToAnotherUser(const std::string& path) {
  const uid_t nobody = 65534;
  if (::geteuid() != 0) return false;
  return ::chown(path.c_str(), nobody, static_cast<gid_t>(-1)) == 0;
}

}  // namespace Testing
}  // namespace Orvan
