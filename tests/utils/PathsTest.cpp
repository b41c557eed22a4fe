/*
 * Checks the text functions that split a path into folder and file name, with either kind of slash
 * as separator. Folder names come back with forward slashes, apart from a network prefix on
 * Windows.
 */
#include <orvan/utils/Paths.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestEnvironment.h"

namespace {

using namespace Orvan::Core::Portable;

TEST(Paths, ToForwardSlashesTurnsEveryBackslash) {
  // The text is changed in place, character by character: the doubled backslash becomes two
  // slashes and is not merged into one.
  std::string path = "C:\\a\\\\b/c\\";
  toForwardSlashes(path);
  EXPECT_EQ(path, "C:/a//b/c/");
}

TEST(Paths, DirectoryNameIsTheTextBeforeTheLastSeparator) {
  // Without a separator the answer is `.`, the current folder, while `/top` gives an empty text
  // because nothing stands before its only slash.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"name.txt", "."}, {"", "."},       {"a/b/c.txt", "a/b"}, {"C:\\x\\y", "C:/x"},
      {"a\\b/c", "a/b"}, {"dir/", "dir"}, {"/top", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(getDirectoryName(c.path), c.expected) << c.path;
}

TEST(Paths, DirectoryNameKeepsANetworkPrefixOnWindowsOnly) {
  const std::string expected = Orvan::Testing::onWindows() ? "\\\\server/share" : "//server/share";
  EXPECT_EQ(getDirectoryName("\\\\server\\share\\file.txt"), expected);
  EXPECT_EQ(getDirectoryName("//server/share/file.txt"), expected);
  EXPECT_EQ(getDirectoryName("//x"), "/") << "two characters or fewer stay as they are";
}

TEST(Paths, FileNameIsTheTextAfterTheLastSeparator) {
  // The extension starts at the last dot of the file name, so `archive.tar.gz` loses only `.gz`,
  // and the dot in the folder `a.b` does not count.
  const struct {
    const char* path;
    bool withoutExtension;
    const char* expected;
  } cases[] = {
      {"dir/archive.tar.gz", false, "archive.tar.gz"},
      {"dir/archive.tar.gz", true, "archive.tar"},
      {"C:\\dir\\report.txt", true, "report"},
      {"a.b/noextension", true, "noextension"},
      {"plain", false, "plain"},
      {"dir/", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getFileName(c.path, c.withoutExtension), c.expected)
        << c.path << " withoutExtension=" << c.withoutExtension;
}

}  // namespace
