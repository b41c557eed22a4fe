/// @file
/// Path text of the platform layer: pure text operations, no system call.
///
/// The library's own separator is "/"; backslashes are accepted on input and
/// turned into "/".
///
/// Threads: the functions keep no state and may be called from any thread, also
/// at once; a path changed in place belongs to the caller.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Turns every backslash of `path` into "/", in place.
ORVAN_API void toForwardSlashes(std::string& path);

/// The text before the last separator, with "/" separators; "." when there is
/// none.
/// @note On Windows a result that starts with "//" (a network path) gets its
/// first two characters back as `"\\"`.
ORVAN_API std::string getDirectoryName(const std::string& path);

/// The text after the last separator (the whole path when there is none); with
/// `withoutExtension`, cut before its last ".".
ORVAN_API std::string getFileName(const std::string& path, bool withoutExtension);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
