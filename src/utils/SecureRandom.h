// The operating system's secure random source, and the turning of its bytes into
// session-identifier letters. Internal to the library: the tests reach the
// letters through the internal target. The system calls are in
// SecureRandomBackend.h.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Fills `length` bytes from the system's cryptographic random source. Throws
/// ExceptionSystem "unable to read the system random source" when the system
/// gives none.
void getSecureRandomBytes(unsigned char* buffer, std::size_t length);

/// Appends one letter "a" + byte % 26 to `identifier` for each of the `count`
/// bytes that is below 234 (9 * 26), until `identifier` holds `wanted`
/// characters. Bytes of 234 and above are dropped, so that every letter is
/// equally likely.
void appendSessionLetters(const unsigned char* bytes, std::size_t count, std::size_t wanted,
                          std::string& identifier);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
