// What each backend of the platform layer provides for secure random bytes.
// The portable SecureRandom.cpp defines getSecureRandomBytes on it and words
// the failure; posix/SecureRandom.cpp and win32/SecureRandom.cpp make the
// system calls. No function here throws.
#pragma once

#include <cstddef>

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

/// Fills `length` bytes from the system's cryptographic random source; false
/// when the system gives none (the buffer may then be partly written).
bool readSecureRandom(unsigned char* buffer, std::size_t length);

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
