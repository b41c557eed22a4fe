/*
 * Fills a buffer from the system's preferred random generator, piece by piece.
 */
#include <algorithm>

#include "Win32.h"
#include "utils/SecureRandomBackend.h"

#include <bcrypt.h>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

bool readSecureRandom(unsigned char* buffer, std::size_t length) {
  while (length > 0) {
    // The call takes a 32-bit length: 3 GiB goes out as three chunks of 1 GiB, where a bare cast
    // could truncate.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(length, 1u << 30));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buffer, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    buffer += chunk;
    length -= chunk;
  }
  return true;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
