#include "utils/win32/LongPaths.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace win32 {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

/// Whether `path` starts with `prefix` exactly.
bool startsWith(const std::wstring& path, const wchar_t* prefix) {
  return path.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

}  // namespace

bool passesAsWritten(const std::wstring& path) {
  // Device paths in either spelling: the system normalises them itself.
  return startsWith(path, L"\\\\?\\") || startsWith(path, L"//?/") ||
         startsWith(path, L"\\\\.\\") || startsWith(path, L"//./");
}

std::wstring withLongPathPrefix(const std::wstring& absolute) {
  if (absolute.size() < longPathLength || passesAsWritten(absolute)) return absolute;
  std::wstring path = absolute;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  // Two separators and a server name: a network path, whose prefixed form
  // drops the leading pair.
  if (absolute.size() > 2 && isSeparator(absolute[0]) && isSeparator(absolute[1]) &&
      !isSeparator(absolute[2]))
    return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

}  // namespace win32
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
