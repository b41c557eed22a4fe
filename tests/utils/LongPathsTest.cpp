// The form in which the Win32 backend hands paths to wide system calls. Pure
// text work, checked on every system.
#include <gtest/gtest.h>

#include <string>

#include "utils/win32/LongPaths.h"

namespace {

using Orvan::Core::Portable::win32::longPathLength;
using Orvan::Core::Portable::win32::passesAsWritten;
using Orvan::Core::Portable::win32::withLongPathPrefix;

/// `start` followed by folder names separated by `separator`, `length`
/// characters in all.
std::wstring pathOfLength(const std::wstring& start, std::size_t length, wchar_t separator) {
  // Separators land at indexes 8, 17, 26 and so on, so a start of `C:\` is followed by five
  // letters, a separator, then names of eight letters. A start that is already long enough is not
  // cut.
  std::wstring path = start;
  while (path.size() < length) path += (path.size() % 9 == 8) ? separator : L'f';
  // A length such as 18 would end on the separator at index 17. Replacing it keeps the length and
  // lets the path end in a name. The path must not be empty here, since back() needs a character.
  if (path.back() == separator) path.back() = L'f';
  return path;
}

// Works on its own copy, so a test can still hand the slashed original to the function and use the
// result as the expected text.
std::wstring backslashed(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// The first four characters decide: two separators, `?` or `.`, and one more separator, all of the
// same kind. `\\?` is too short, `/?/C:/x` lacks a leading slash, and `\\?/C:/mixed` mixes the
// kinds.
TEST(LongPaths, OnlyPrefixedAndDevicePathsPassAsWritten) {
  const struct {
    const wchar_t* path;
    bool passes;
  } cases[] = {
      {L"\\\\?\\C:\\x", true},    {L"//?/C:/x", true},        {L"\\\\.\\COM1", true},
      {L"//./pipe/x", true},      {L"C:\\x", false},          {L"\\\\server\\share", false},
      {L"//server/share", false}, {L"\\\\?", false},          {L"/?/C:/x", false},
      {L"relative\\x", false},    {L"\\\\?/C:/mixed", false}, {L"", false},
  };
  for (const auto& row : cases) EXPECT_EQ(passesAsWritten(row.path), row.passes) << row.path;
}

TEST(LongPaths, AbsolutePathsFrom248CharactersGetThePrefix) {
  const std::size_t limit = longPathLength;
  EXPECT_EQ(limit, 248u);
  // Lengths 247 and 248 stand on either side of the limit, so an off-by-one comparison fails one
  // of the two rows.
  const std::wstring shortDrive = pathOfLength(L"C:\\", limit - 1, L'\\');
  const std::wstring longDrive = pathOfLength(L"C:\\", limit, L'\\');
  const std::wstring longSlashes = pathOfLength(L"C:/", 300, L'/');
  const std::wstring shortNetwork = pathOfLength(L"\\\\server\\share\\", limit - 1, L'\\');
  const std::wstring longNetwork = pathOfLength(L"\\\\server\\share\\", limit, L'\\');
  const std::wstring longSlashedNetwork = pathOfLength(L"//server/share/", 300, L'/');
  // These five paths are well over the limit, so what leaves them unchanged is how they begin and
  // not their length. The slashed ones keep their slashes as well.
  const std::wstring prefixed = pathOfLength(L"\\\\?\\C:\\", 400, L'\\');
  const std::wstring prefixedNetwork = pathOfLength(L"\\\\?\\UNC\\server\\share\\", 400, L'\\');
  const std::wstring slashedPrefix = pathOfLength(L"//?/C:/", 400, L'/');
  const std::wstring device = pathOfLength(L"\\\\.\\pipe\\", 400, L'\\');
  const std::wstring slashedDevice = pathOfLength(L"//./pipe/", 400, L'/');
  // In a network path the prefix replaces the two leading separators, hence substr(2):
  // `\\server\share` turns into `\\?\UNC\server\share`. Slashes become backslashes because Windows
  // does not convert them behind `\\?\`.
  const struct {
    const char* what;
    std::wstring absolute, expected;
  } cases[] = {
      {"a short path", L"C:\\Users\\u\\AppData", L"C:\\Users\\u\\AppData"},
      {"one short of the limit", shortDrive, shortDrive},
      {"at the limit", longDrive, L"\\\\?\\" + longDrive},
      {"long, with slashes", longSlashes, L"\\\\?\\" + backslashed(longSlashes)},
      {"a network path one short", shortNetwork, shortNetwork},
      {"a network path at the limit", longNetwork, L"\\\\?\\UNC\\" + longNetwork.substr(2)},
      {"a long network path with slashes", longSlashedNetwork,
       L"\\\\?\\UNC\\" + backslashed(longSlashedNetwork).substr(2)},
      {"already prefixed", prefixed, prefixed},
      {"already prefixed, network", prefixedNetwork, prefixedNetwork},
      {"//?/", slashedPrefix, slashedPrefix},
      {"a device path", device, device},
      {"a device path with slashes", slashedDevice, slashedDevice},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(withLongPathPrefix(row.absolute), row.expected);
  }
}

}  // namespace
