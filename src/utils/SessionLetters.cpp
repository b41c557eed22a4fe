#include "utils/SecureRandom.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

constexpr unsigned int letterCount = 26;
/// The largest multiple of 26 that a byte can hold, 9 * 26: below it every
/// letter has exactly nine byte values.
constexpr unsigned int unbiasedLimit = 234;

}  // namespace

void appendSessionLetters(const unsigned char* bytes, std::size_t count, std::size_t wanted,
                          std::string& identifier) {
  for (std::size_t i = 0; i < count && identifier.size() < wanted; ++i) {
    const unsigned int byte = bytes[i];
    if (byte < unbiasedLimit) identifier += static_cast<char>('a' + byte % letterCount);
  }
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
