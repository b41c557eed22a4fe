// Fitting thread names into the room that a system gives them.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// `name` cut to at most `limit` bytes. A name that fits comes back unchanged;
/// a longer one keeps its head and its tail, joined by "~", because names that
/// tell threads apart usually differ in a trailing number ("worker #12" and
/// "worker #13"). The tail gets the larger share. Cuts never split a UTF-8
/// sequence, so the result may be a little shorter than `limit`.
std::string shortenThreadName(const std::string& name, std::size_t limit);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
