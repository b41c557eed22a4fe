#include "utils/SecureRandom.h"

#include <orvan/diagnostics/Exception.h>

#include <algorithm>

#include "Win32.h"

#include <bcrypt.h>

namespace Orvan {
namespace Core {
namespace Portable {

void getSecureRandomBytes(unsigned char* buffer, std::size_t length) {
  while (length > 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(length, 1u << 30));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buffer, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      ORVAN_THROW(ExceptionSystem, "unable to read the system random source",
                  "Orvan::Core::Portable::generateSessionId");
    buffer += chunk;
    length -= chunk;
  }
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
