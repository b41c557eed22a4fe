/*
 * Checks what the library reports about its process and system: data, temporary and current
 * folders, program path, user name, processor count and environment variables. The tests set up
 * environment variables or the current folder, call the library and compare its UTF-8 answer with
 * text built from the test's own folder. Variables and the current folder belong to the whole
 * process, so they are changed through overrideEnvironment and CurrentFolder. Tests whose name
 * ends in _Win32 or _Posix skip themselves on the other system.
 */
#include <orvan/utils/Process.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Account.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
namespace Portable = Orvan::Core::Portable;
using Orvan::Testing::onWindows;

std::string withForwardSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

/// Makes `folder` the current folder for the life of the object.
class CurrentFolder {
 public:
  // The old folder is read in the initializer, before the body changes it; the other way round the
  // destructor would restore the wrong one.
  explicit CurrentFolder(const std::string& folder) : previous(fs::current_path()) {
    fs::current_path(fs::u8path(folder));
  }
  // The tests hold this object as a local variable, so the old folder is current again before the
  // fixture's TearDown runs.
  ~CurrentFolder() { fs::current_path(previous); }

 private:
  fs::path previous;
};

using DataFolderFunction = std::string (*)(const std::string&);

// Ties each function to the variable it reads, so that one loop can put both functions through the
// same cases.
struct DataFolder {
  const char* variable;
  DataFolderFunction function;
};

const DataFolder dataFolders[] = {
    {"APPDATA", &Portable::getAppDataPath},
    {"ALLUSERSPROFILE", &Portable::getAllUsersProfilePath},
};

class ProcessTest : public Orvan::Testing::TemporaryFolderTest {};

// The backslash joined to the folder must come back as a slash. The folder José is not created by
// the test: the functions are only expected to build the text.
TEST_F(ProcessTest, DataFoldersComeFromTheirVariableInUtf8WithForwardSlashes) {
  // A user named José: the variable holds non-ASCII text and a backslash.
  const std::string base = folder() + "\\Jos\xC3\xA9";
  for (const DataFolder& data : dataFolders) {
    overrideEnvironment(data.variable, base);
    EXPECT_EQ(data.function("Demo"), folder() + "/Jos\xC3\xA9/Demo") << data.variable;
  }
}

TEST_F(ProcessTest, DataFoldersWithoutTheirVariableAreInTheCurrentFolder_Win32) {
  if (!onWindows()) GTEST_SKIP() << "the current folder is the fallback on Windows only";
  CurrentFolder current(folder());
  for (const DataFolder& data : dataFolders) {
    // The first value unsets the variable and the second sets it to an empty text; both must lead
    // to the same fallback.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), {""}}) {
      overrideEnvironment(data.variable, value);
      EXPECT_EQ(data.function("Demo"), folder() + "/Demo") << data.variable;
    }
  }
}

TEST_F(ProcessTest, DataFoldersWithoutTheirVariableAreInTheUserDataFolder_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows falls back to the current folder";
  CurrentFolder current(folder());  // must not be taken
  const std::string home = path("home");
  const std::string accountHome = Orvan::Testing::accountHome();
  // With an empty home the last two expected paths would shrink to `/.local/share/Demo` and no
  // longer show that the account was asked.
  ASSERT_FALSE(accountHome.empty());
  struct Case {
    std::optional<std::string> dataHome, home;
    std::string expected;
  };
  // The rows go down the order of choice: a non-empty XDG_DATA_HOME, then `.local/share` under a
  // non-empty HOME, then the same under the account's home. An empty variable counts as unset, and
  // the backslash in the first row is turned into a slash on this system too.
  const Case cases[] = {
      {path("xdg\\data"), home, path("xdg/data") + "/Demo"},
      {std::string(), home, home + "/.local/share/Demo"},
      {std::nullopt, home, home + "/.local/share/Demo"},
      {std::nullopt, std::nullopt, accountHome + "/.local/share/Demo"},
      {std::nullopt, std::string(), accountHome + "/.local/share/Demo"},
  };
  for (const DataFolder& data : dataFolders) {
    // The function's own variable is emptied first, since a value in it would win and the cases
    // below would not be reached.
    overrideEnvironment(data.variable, std::string());
    for (const Case& test : cases) {
      overrideEnvironment("XDG_DATA_HOME", test.dataHome);
      overrideEnvironment("HOME", test.home);
      EXPECT_EQ(data.function("Demo"), test.expected)
          << data.variable << " with XDG_DATA_HOME " << test.dataHome.value_or("(unset)")
          << " and HOME " << test.home.value_or("(unset)");
    }
  }
}

TEST_F(ProcessTest, CurrentDirectoryIsTheProcessesCurrentFolder) {
  const std::string inner = path("Jos\xC3\xA9");
  // The folder has to exist before CurrentFolder enters it, as fs::current_path throws for a
  // missing one.
  fs::create_directories(fs::u8path(inner));
  CurrentFolder current(inner);
  EXPECT_EQ(withForwardSlashes(Portable::getCurrentDirectory()), inner);
}

TEST_F(ProcessTest, TempPathFollowsTmpdirWithATrailingSlash_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows reads its own variables";
  // The slash is added only where it is missing: a TMPDIR that already ends in one does not get a
  // second. Unset and empty both give `/tmp/`.
  const struct {
    std::optional<std::string> tmpdir;
    std::string expected;
  } cases[] = {
      {folder(), folder() + "/"},
      {folder() + "/", folder() + "/"},
      {std::string(), "/tmp/"},
      {std::nullopt, "/tmp/"},
  };
  for (const auto& test : cases) {
    overrideEnvironment("TMPDIR", test.tmpdir);
    EXPECT_EQ(Portable::getTempPath(), test.expected) << test.tmpdir.value_or("(unset)");
  }
}

TEST_F(ProcessTest, TempPathIsTheSystemsInUtf8WithItsTrailingBackslash_Win32) {
  if (!onWindows()) GTEST_SKIP() << "TMP is the temporary folder's variable on Windows";
  const std::string temporary = path("Jos\xC3\xA9");
  fs::create_directories(fs::u8path(temporary));
  // path() gives forward slashes while the system's answer keeps backslashes, so the expected text
  // is brought into the Windows form first.
  std::string windowsForm = temporary;
  std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
  overrideEnvironment("TMP", windowsForm);
  EXPECT_EQ(Portable::getTempPath(), windowsForm + "\\");
}

TEST(Process, ProgramPathIsTheAbsolutePathOfTheModuleHoldingTheLibrary) {
  const fs::path module = fs::u8path(Portable::getProgramPath());
  EXPECT_TRUE(module.is_absolute()) << module;
  EXPECT_TRUE(fs::is_regular_file(module)) << module;
#if defined(ORVAN_STATIC)
  // Linked in statically: the module that holds the library is this program.
  EXPECT_EQ(module.stem().u8string(), "orvan_utils_process_tests");
#else
  // A search within the name, because systems put their own prefix and ending around a library's
  // name, such as `lib` and `.so`.
  EXPECT_NE(module.filename().u8string().find("orvancore"), std::string::npos) << module;
#endif
}

TEST(Process, UserNameIsTheAccountsLoginName) {
  const std::string expected = Orvan::Testing::accountName();
  // Stops here if the account's name cannot be found, since an empty expected name would let an
  // empty answer pass.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Portable::getUserName(), expected);
}

TEST(Process, ProcessorCountIsTheSystemsAndTheSameForEveryThread) {
  // In a process of its own (as ctest runs each test) these are the first
  // calls, racing to fill the cache.
  std::vector<unsigned int> counts(8);
  // Each thread writes to its own element through a reference, so the results need no lock. The
  // vector must not grow while threads run, and it is read only after every join.
  std::vector<std::thread> threads;
  for (unsigned int& count : counts)
    threads.emplace_back([&count] { count = Portable::getCPUCoreCount(); });
  for (std::thread& thread : threads) thread.join();
  for (unsigned int count : counts) EXPECT_EQ(count, counts.front());
  EXPECT_EQ(Portable::getCPUCoreCount(), counts.front());
  // The standard library counts the processors online on Linux, as the library
  // does; on Windows it counts those that the process may use, which an
  // affinity mask can make fewer than the system's.
  const unsigned int usable = std::max(std::thread::hardware_concurrency(), 1u);
  if (onWindows())
    EXPECT_GE(counts.front(), usable);
  else
    EXPECT_EQ(counts.front(), usable);
}

TEST_F(ProcessTest, EnvironmentVariableIsReadInUtf8AndAbsenceLeavesTheValue) {
  const std::string name = "ORVAN_PROCESS_TEST_VARIABLE";
  // The backslash and the percent sign must come back as they are: unlike the data folders, a
  // plain variable gets no slash conversion.
  overrideEnvironment(name, "Jos\xC3\xA9 \\ 100%");
  std::string value = "before";
  EXPECT_TRUE(Portable::getEnvironmentVariable(name, value));
  EXPECT_EQ(value, "Jos\xC3\xA9 \\ 100%");

  overrideEnvironment(name, std::nullopt);
  // Reset, because the first read replaced the text; only then does the last check show that a
  // failed read leaves the caller's value alone.
  value = "before";
  EXPECT_FALSE(Portable::getEnvironmentVariable(name, value));
  EXPECT_EQ(value, "before");
}

}  // namespace
