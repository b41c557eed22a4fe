// Test fixtures and helpers shared by every test program.
//
// TemporaryFolderTest gives each test a fresh folder of its own and points the
// variables through which the library finds its folders into it (APPDATA,
// ALLUSERSPROFILE, ORV_TMP_DIR, TMPDIR and the XDG variables), so that tests in
// parallel processes never share a folder. The previous values come back and
// the folder goes when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvan {
namespace Testing {

/// Sets a variable of the running process so that the C runtime's getenv (and,
/// on Windows, _wgetenv) sees it. Name and value are UTF-8.
void setEnvironment(const std::string& name, const std::string& value);
/// Removes the variable from the running process.
void unsetEnvironment(const std::string& name);
/// The variable's value, or nothing when it is not set.
std::optional<std::string> getEnvironment(const std::string& name);

/// Makes the C runtime read the time zone from the TZ variable again (tzset),
/// so that local times follow a TZ set or restored with setEnvironment.
void applyTimeZone();

/// Writes `contents` to the file at `path` (UTF-8), replacing it.
void writeTextFile(const std::string& path, const std::string& contents);
/// The whole content of the file at `path`; fails the test if it cannot be read.
std::string readTextFile(const std::string& path);

/// True on the Win32 backend.
constexpr bool onWindows() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

/// True when the Win32 backend runs under Wine rather than on Windows itself.
bool underWine();

class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The test's own folder: absolute, UTF-8, forward slashes, no trailing slash.
  const std::string& folder() const { return root; }
  /// `relative` inside the test's folder.
  std::string path(const std::string& relative) const { return root + "/" + relative; }

  /// Sets a variable for the rest of the test; TearDown restores its old value.
  void overrideEnvironment(const std::string& name, const std::optional<std::string>& value);

 private:
  std::string root;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
};

}  // namespace Testing
}  // namespace Orvan
