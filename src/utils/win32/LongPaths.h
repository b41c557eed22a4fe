// The form in which the Win32 backend hands a path to a wide system call.
//
// Windows refuses paths from 248 characters (CreateDirectoryW) or 260 (most
// other calls) unless they carry the "\\?\" prefix, which also turns off the
// system's own normalisation of the path. So the backend first has the system
// make the path absolute (GetFullPathNameW: "/" and "\", ".", "..", doubled
// separators, trailing dots and blanks), and prefixes the result when it is
// that long. Only the argument of the call changes: every text that a caller,
// a message or the log sees keeps the caller's form.
//
// Pure text functions without a system header, so that the tests check them
// on every system. Lengths count wchar_t units (UTF-16 code units on Windows).
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace win32 {

/// The length of an absolute path from which it is prefixed.
constexpr std::size_t longPathLength = 248;

/// Whether `path` goes to the system exactly as written: it carries the
/// "\\?\" prefix already, or it is a "//?/" path or a device path ("\\.\",
/// or "//./").
bool passesAsWritten(const std::wstring& path);

/// The argument of a wide call for `absolute`, the absolute form that the
/// system made of a path: unchanged below `longPathLength` characters and for
/// the paths that pass as written; otherwise "\\?\" and the path with every
/// "/" turned into "\", or "\\?\UNC\" and the rest for a network path
/// ("\\server\share\..." or "//server/share/...").
std::wstring withLongPathPrefix(const std::wstring& absolute);

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
