// UTF-8 and UTF-16 conversions for the Windows test helpers, which call the
// wide system functions themselves (they must not lean on the library under test).
#pragma once

#include "support/win32/Windows.h"

#include <string>

namespace Orvan {
namespace Testing {
namespace win32 {

inline std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &result[0], size);
  return result;
}

inline std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  return result;
}

}  // namespace win32
}  // namespace Testing
}  // namespace Orvan
