#include "support/win32/Text.h"

#include <stdlib.h>
#include <time.h>

#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

using win32::utf8;
using win32::wide;

// msvcrt keeps its own copy of the environment, which SetEnvironmentVariableW
// does not update: _wputenv_s changes the copy that getenv and _wgetenv read.
bool underWine() {
  // Wine's ntdll exports its version; Windows' own does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void setEnvironment(const std::string& name, const std::string& value) {
  ASSERT_EQ(_wputenv_s(wide(name).c_str(), wide(value).c_str()), 0) << name;
}

void unsetEnvironment(const std::string& name) { _wputenv_s(wide(name).c_str(), L""); }

std::optional<std::string> getEnvironment(const std::string& name) {
  const wchar_t* value = _wgetenv(wide(name).c_str());
  if (!value) return std::nullopt;
  return utf8(value);
}

void applyTimeZone() { _tzset(); }

}  // namespace Testing
}  // namespace Orvan
