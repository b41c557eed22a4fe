#include "utils/SecureRandom.h"

#include <orvan/diagnostics/Exception.h>

#include "utils/SecureRandomBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void getSecureRandomBytes(unsigned char* buffer, std::size_t length) {
  // Named after the one public operation that needs the bytes.
  if (!backend::readSecureRandom(buffer, length))
    ORVAN_THROW(ExceptionSystem, "unable to read the system random source",
                "Orvan::Core::Portable::generateSessionId");
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
