// Gateway of the Win32 backend: the one header that brings in <windows.h>, with
// the lean set of declarations and without the min/max macros, and the helpers
// that every Win32 source needs: the text conversions, the system's message for
// an error code and a handle that closes itself. UTF-8 is the library's text;
// UTF-16 appears only at the calls into Windows.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <process.h>

#include <stdexcept>
#include <string>

#include "utils/win32/LongPaths.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace win32 {

/// UTF-8 to UTF-16 for a wide system call; text that is not valid UTF-8 raises
/// std::range_error("bad conversion"), like the library's own converter.
inline std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) throw std::range_error("bad conversion");
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, &result[0], size);
  return result;
}

/// The absolute form that the system makes of the path `path` (UTF-16) with
/// GetFullPathNameW; unchanged for a path that passes as written (LongPaths.h)
/// and for one that the system cannot make absolute.
inline std::wstring absolutePath(const std::wstring& path) {
  if (path.empty() || passesAsWritten(path)) return path;
  std::wstring absolute(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(absolute.size());
    const DWORD length = GetFullPathNameW(path.c_str(), size, &absolute[0], nullptr);
    if (length == 0) return path;
    absolute.resize(length);  // the length written, or the size needed with the terminator
    if (length < size) return absolute;
  }
}

/// The argument of a wide call for the path `path` (UTF-16): absolute, and
/// prefixed when it is long (LongPaths.h).
inline std::wstring systemPath(const std::wstring& path) {
  return withLongPathPrefix(absolutePath(path));
}

/// The argument of a wide call for the UTF-8 path `path`; see systemPath.
inline std::wstring widePath(const std::string& path) { return systemPath(widen(path)); }

/// UTF-16 text of a wide system call to UTF-8 (`length` -1: up to the terminator).
inline std::string narrow(const wchar_t* text, int length = -1) {
  if (!text || length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &result[0], size, nullptr, nullptr);
  if (length < 0) result.resize(result.size() - 1);  // the converted terminator
  return result;
}

/// The system message table's text for an error code, unchanged (line break
/// included); empty when the table has none.
inline std::string systemMessage(DWORD error) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer),
      0, nullptr);
  std::string text;
  if (length > 0 && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  return text;
}

/// A kernel object handle that closes itself: every path out of a function
/// that opened one releases it. `INVALID_HANDLE_VALUE` and null hold nothing.
class Handle {
 public:
  explicit Handle(HANDLE opened = nullptr) : handle(opened) {}
  ~Handle() {
    if (isOpen()) CloseHandle(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle; }
  bool isOpen() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle;
};

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
