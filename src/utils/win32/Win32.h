// Gateway of the Win32 backend: the one header that brings in <windows.h>, with
// the lean set of declarations and without the min/max macros, and the text
// conversions that every Win32 source needs. UTF-8 is the library's text; UTF-16
// appears only at the calls into Windows.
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

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
