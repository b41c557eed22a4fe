#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <stdlib.h>

#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
  return result;
}

std::string utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  return result;
}

}  // namespace

// msvcrt keeps its own copy of the environment, which SetEnvironmentVariableW
// does not update: _wputenv_s changes the copy that getenv and _wgetenv read.
void setEnvironment(const std::string& name, const std::string& value) {
  ASSERT_EQ(_wputenv_s(wide(name).c_str(), wide(value).c_str()), 0) << name;
}

void unsetEnvironment(const std::string& name) { _wputenv_s(wide(name).c_str(), L""); }

std::optional<std::string> getEnvironment(const std::string& name) {
  const wchar_t* value = _wgetenv(wide(name).c_str());
  if (!value) return std::nullopt;
  return utf8(value);
}

}  // namespace Testing
}  // namespace Orvan
