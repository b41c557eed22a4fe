#include <orvan/utils/SessionId.h>

#include "utils/SecureRandom.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

constexpr std::size_t sessionIdLength = 64;

}  // namespace

std::string generateSessionId() {
  std::string identifier;
  identifier.reserve(sessionIdLength);
  // About one byte in ten is dropped: a batch a little larger than the
  // identifier is nearly always enough.
  unsigned char batch[sessionIdLength + 16];
  while (identifier.size() < sessionIdLength) {
    getSecureRandomBytes(batch, sizeof batch);
    appendSessionLetters(batch, sizeof batch, sessionIdLength, identifier);
  }
  return identifier;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
