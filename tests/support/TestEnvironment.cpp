/*
 * Gives a test its own folder under the system's temporary folder, points environment variables
 * into it, and undoes both at the end. SetUp picks the folder before it overrides TMPDIR, since
 * temp_directory_path reads that variable on POSIX. Old values pile up in savedEnvironment as
 * overrides are made, and TearDown works through that list.
 */
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace Orvan {
namespace Testing {

namespace fs = std::filesystem;

namespace {

fs::path fromUtf8(const std::string& text) { return fs::u8path(text); }

std::string toUtf8(const fs::path& path) {
  std::string text = path.u8string();
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Parameterised tests have slashes in their names, which would nest folders: Suite/0.Case becomes
// Suite_0.Case plus random hex digits that keep parallel runs apart. Needs a running test, as
// current_test_info is null outside one.
std::string uniqueName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  std::random_device device;
  std::ostringstream suffix;
  suffix << std::hex << device() << device();
  return name + "-" + suffix.str();
}

}  // namespace

void writeTextFile(const std::string& path, const std::string& contents) {
  std::ofstream out(fromUtf8(path), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << "cannot write " << path;
  out << contents;
}

std::string readTextFile(const std::string& path) {
  std::ifstream in(fromUtf8(path), std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void TemporaryFolderTest::SetUp() {
  fs::path base = fs::temp_directory_path() / "orvan-tests" / uniqueName();
  fs::create_directories(base);
  // canonical fails on a missing path, so the folder is created first.
  root = toUtf8(fs::canonical(base));

  overrideEnvironment("APPDATA", path("appdata"));
  overrideEnvironment("ALLUSERSPROFILE", path("allusers"));
  overrideEnvironment("ORV_TMP_DIR", path("orvtmp"));
  overrideEnvironment("TMPDIR", path("systmp"));
  overrideEnvironment("XDG_DATA_HOME", path("xdg-data"));
  overrideEnvironment("XDG_CONFIG_HOME", path("xdg-config"));
  overrideEnvironment("XDG_CONFIG_DIRS", path("xdg-config-dirs"));
  // Of the folders named above, this is the one created here; the others start out missing.
  fs::create_directories(fromUtf8(path("systmp")));
}

void TemporaryFolderTest::TearDown() {
  // Newest first, so that a variable overridden twice ends at its first value: with A saved, then
  // B, undoing sets B and then A.
  for (auto it = savedEnvironment.rbegin(); it != savedEnvironment.rend(); ++it) {
    if (it->second)
      setEnvironment(it->first, *it->second);
    else
      unsetEnvironment(it->first);
  }
  savedEnvironment.clear();
  // With an error code remove_all does not throw, so a file that cannot be deleted does not fail
  // the test.
  std::error_code ignored;
  fs::remove_all(fromUtf8(root), ignored);
}

void TemporaryFolderTest::overrideEnvironment(const std::string& name,
                                              const std::optional<std::string>& value) {
  savedEnvironment.emplace_back(name, getEnvironment(name));
  if (value)
    setEnvironment(name, *value);
  else
    unsetEnvironment(name);
}

}  // namespace Testing
}  // namespace Orvan
