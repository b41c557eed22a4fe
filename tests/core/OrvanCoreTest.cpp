/*
 * Takes the core module through its life: defaults after construction, initialize with its data
 * folders, session log and temporary folder, and destruction followed by a fresh instance. Several
 * tests point environment variables elsewhere first, because initialize reads them, then check the
 * core's answers against what is on disk. Initialize can also throw part way and leave the core
 * initialized, with whatever it had set up by then. The core is a singleton, so TearDown destroys
 * it after each test, and a test that needs a second session destroys it itself.
 */
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/utils/Filesystem.h>
#include <orvan/utils/Paths.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class OrvanCoreTest : public Testing::TemporaryFolderTest {
 protected:
  void TearDown() override {
    // The core goes before the folder, since its session log is open inside that folder.
    Singleton<SingletonManager>::destroyInstance();  // the core module and every other singleton
    TemporaryFolderTest::TearDown();
  }

  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }

  /// Whether `path` is `parent`, "/" and a session identifier.
  static bool isSessionFolderOf(const std::string& path, const std::string& parent) {
    // The length check comes first and keeps the index and the substring below in range. A parent
    // of 10 characters needs a path of 10 + 1 + 64 = 75.
    if (path.size() != parent.size() + 1 + 64 || path.compare(0, parent.size(), parent) != 0 ||
        path[parent.size()] != '/')
      return false;
    const std::string id = path.substr(parent.size() + 1);
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  }

  void expectTemporaryFolderUnderTheSystemPath(const std::optional<std::string>& value);
};

TEST_F(OrvanCoreTest, ConstructionSetsTheDefaults) {
  EXPECT_FALSE(core()->isInitialized());
  EXPECT_EQ(core()->getProductName(), "");
  EXPECT_EQ(core()->getVersion(-1), "");
  EXPECT_EQ(core()->consoleLevelMask.load(), 0x47u);
  EXPECT_EQ(core()->sessionLogLevelMask.load(), 0x4Fu);
  EXPECT_EQ(core()->threadCount, static_cast<int>(Portable::getCPUCoreCount()));
  EXPECT_FALSE(core()->enableDebugLog);
  EXPECT_EQ(core()->sessionLog.load(), nullptr);
}

TEST_F(OrvanCoreTest, InitializeCreatesTheSessionFoldersAndLog) {
  core()->initialize("Demo", "2.3.1", "");
  EXPECT_TRUE(core()->isInitialized());
  EXPECT_EQ(core()->getProductName(), "Demo");
  EXPECT_EQ(core()->getUserDirectory(), path("appdata") + "/Demo");
  EXPECT_EQ(core()->getSharedDirectory(), path("allusers") + "/Demo");
  EXPECT_TRUE(Portable::isDirectory(path("appdata/Demo")));
  EXPECT_TRUE(Portable::isDirectory(path("allusers/Demo")));
  EXPECT_TRUE(Portable::fileExists(path("appdata/Demo/lastSession.log")));
  ASSERT_NE(core()->sessionLog.load(), nullptr);

  const std::string temporary = core()->getTemporaryDirectory();
  EXPECT_TRUE(isSessionFolderOf(temporary, path("orvtmp"))) << temporary;
  EXPECT_TRUE(Portable::isDirectory(temporary));
}

TEST_F(OrvanCoreTest, TagPrefixesTheSessionLogName) {
  core()->initialize("Demo", "1", "B");
  EXPECT_TRUE(Portable::fileExists(path("appdata/Demo/[B]lastSession.log")));
  EXPECT_FALSE(Portable::fileExists(path("appdata/Demo/lastSession.log")));
}

TEST_F(OrvanCoreTest, NewSessionEmptiesThePreviousLog) {
  Portable::createDirectory(path("appdata/Demo"));
  Testing::writeTextFile(path("appdata/Demo/lastSession.log"), "previous session\n");
  core()->initialize("Demo", "1", "");
  const std::string log = Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  EXPECT_EQ(log.find("previous session"), std::string::npos) << log;
  EXPECT_EQ(log.compare(0, 1, "["), 0) << log;  // the new session's first line
}

/// Initialises a session with ORV_TMP_DIR set to `value` (unset: nullopt) and
/// checks that its temporary folder went under the system path's OrvanTMP.
void OrvanCoreTest::expectTemporaryFolderUnderTheSystemPath(
    const std::optional<std::string>& value) {
  // Set before initialize, which reads the variable when it picks the folder.
  overrideEnvironment("ORV_TMP_DIR", value);
  core()->initialize("Demo", "1", "");
  std::string parent = Portable::getTempPath() + "/OrvanTMP";
  // The system's path may hold backslashes on Windows, while the core answers with forward
  // slashes.
  Portable::toForwardSlashes(parent);
  const std::string temporary = core()->getTemporaryDirectory();
  EXPECT_TRUE(isSessionFolderOf(temporary, parent)) << temporary;
  EXPECT_TRUE(Portable::isDirectory(temporary));
}

TEST_F(OrvanCoreTest, TemporaryFolderGoesUnderTheSystemPathWithoutOrvTmpDir) {
  expectTemporaryFolderUnderTheSystemPath(std::nullopt);
}

TEST_F(OrvanCoreTest, AnEmptyOrvTmpDirCountsAsUnset) {
  // Windows' C runtime cannot even hold an empty variable: setting it to ""
  // removes it. Elsewhere the empty value must not put the folder at the root.
  expectTemporaryFolderUnderTheSystemPath(std::string());
  const std::string log = Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  EXPECT_NE(log.find("ORV_TMP_DIR is empty\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ORV_TMP_DIR = "), std::string::npos) << log;
}

TEST_F(OrvanCoreTest, EverySessionGetsAFolderOfItsOwn) {
  core()->initialize("Demo", "1", "");
  // A copy, so the name outlives the core that is destroyed next.
  const std::string first = core()->getTemporaryDirectory();
  Singleton<OrvanCore>::destroyInstance();
  core()->initialize("Demo", "1", "");
  EXPECT_NE(core()->getTemporaryDirectory(), first);
  EXPECT_TRUE(Portable::isDirectory(first));  // the core module never removes it
}

TEST_F(OrvanCoreTest, DataFolderUnderARegularFileFailsAndStaysInitialized) {
  Testing::writeTextFile(path("file"), "x");
  // No folder can be made below a regular file, so creating the data folder has to fail.
  overrideEnvironment("APPDATA", path("file/appdata"));
  EXPECT_THROW(core()->initialize("Demo", "1", ""), ExceptionSystem);
  // The core counts as initialized before its folders are made, and a failure does not take that
  // back. The log comes later and is still null.
  EXPECT_TRUE(core()->isInitialized());
  EXPECT_EQ(core()->sessionLog.load(), nullptr);
}

TEST_F(OrvanCoreTest, SessionLogThatCannotBeOpenedRaisesInvalidFilePath) {
  Portable::createDirectory(path("appdata/Demo/lastSession.log"));  // a folder in its place
  try {
    core()->initialize("Demo", "1", "");
    FAIL() << "initialize succeeded";
  } catch (const ExceptionFile& e) {
    EXPECT_EQ(e.getMessage(), "Invalid file path '" + path("appdata/Demo/lastSession.log") + "'");
  }
  // The closed file is kept, and the log skips it.
  ASSERT_NE(core()->sessionLog.load(), nullptr);
  EXPECT_FALSE(core()->sessionLog.load()->isOpen());
  EXPECT_NO_THROW(Log::log("skipped\n"));
}

TEST_F(OrvanCoreTest, AnotherThreadMayLogWhileInitializeOpensTheSessionLog) {
  // The other thread reads the session log that initialize publishes; the
  // thread sanitizer reports a race if the file is opened after it is
  // published.
  OrvanCore* const instance = core();
  std::atomic<bool> logging{false};
  std::atomic<bool> initialized{false};
  std::thread logger([&] {
    // At least one line is logged before initialize starts, and lines go on while it runs, so the
    // log is published in the middle of them.
    do {
      Log::log("from another thread\n");
      logging.store(true);
    } while (!initialized.load());
    // The flag was seen set, so the log is open by now and this line must reach it; earlier ones
    // may have come too soon.
    Log::log("from another thread, last\n");
  });
  while (!logging.load()) std::this_thread::yield();
  instance->initialize("Demo", "1", "");
  initialized.store(true);
  logger.join();
  // The core still has the log open, so the line has to be on disk without waiting for a close.
  const std::string log = Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  EXPECT_NE(log.find("] from another thread, last\n"), std::string::npos) << log;
}

TEST_F(OrvanCoreTest, TemporaryFolderThatCanNeverBeCreatedFailsAfterFourAttempts) {
  Testing::writeTextFile(path("file"), "x");
  // With a regular file as the parent, each new name fails as well, so the retries run out.
  overrideEnvironment("ORV_TMP_DIR", path("file"));
  try {
    core()->initialize("Demo", "1", "");
    FAIL() << "initialize succeeded";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getType(), "ExceptionCore");
    EXPECT_EQ(e.getMessage(), "Unable to create temporary directory");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::OrvanCore::initialize");
  }
  // A session name is still answered, although no folder stands there.
  EXPECT_TRUE(isSessionFolderOf(core()->getTemporaryDirectory(), path("file")));
  EXPECT_TRUE(core()->isInitialized());
}

TEST_F(OrvanCoreTest, ExistingSessionFolderIsNeverReused) {
  // An attempt whose folder exists already fails; the next one draws a new name.
  overrideEnvironment("ORV_TMP_DIR", path("orvtmp"));
  core()->initialize("Demo", "1", "");
  const std::string first = core()->getTemporaryDirectory();
  // Creating the folder exclusively throws when it exists; this failure is what makes a retry with
  // a new name possible, where a plain create might share the folder.
  EXPECT_THROW(Portable::createExclusiveDirectory(first), ExceptionSystem);
}

TEST_F(OrvanCoreTest, NonAsciiDataFolders) {
  // C3 A9 is the letter é in UTF-8, so folder names are passed and answered as UTF-8 bytes.
  overrideEnvironment("APPDATA", path("Jos\xC3\xA9/AppData"));
  core()->initialize("D\xC3\xA9mo", "1", "");
  EXPECT_EQ(core()->getUserDirectory(), path("Jos\xC3\xA9/AppData/D\xC3\xA9mo"));
  EXPECT_TRUE(Portable::isDirectory(core()->getUserDirectory()));
  EXPECT_TRUE(Portable::fileExists(core()->getUserDirectory() + "/lastSession.log"));
}

TEST_F(OrvanCoreTest, ASessionUnderADataFolderOf300CharactersWorks) {
  // Windows itself refuses paths this long without the long-path prefix;
  // Wine takes them either way. Every path that the library answers or
  // reports keeps the caller's form.
  std::string appdata = path("data");
  while (appdata.size() < 300) appdata += "/folder-of-a-deep-profile";
  // Each round adds 25 characters: a base of 90 reaches 315 after nine and is cut to exactly 300.
  appdata.resize(300);
  overrideEnvironment("APPDATA", appdata);
  overrideEnvironment("ALLUSERSPROFILE", appdata + "/all");
  overrideEnvironment("ORV_TMP_DIR", appdata + "/tmp");
  core()->initialize("Demo", "1", "");
  EXPECT_EQ(core()->getUserDirectory(), appdata + "/Demo");
  EXPECT_TRUE(Portable::isDirectory(appdata + "/Demo"));
  EXPECT_TRUE(Portable::isDirectory(appdata + "/all/Demo"));
  EXPECT_TRUE(isSessionFolderOf(core()->getTemporaryDirectory(), appdata + "/tmp"));
  EXPECT_TRUE(Portable::isDirectory(core()->getTemporaryDirectory()));
  Log::log("a line in a deep folder\n");
  EXPECT_NE(
      Testing::readTextFile(appdata + "/Demo/lastSession.log").find("a line in a deep folder"),
      std::string::npos);
  // The one session folder here belongs to the running session, so nothing counts as stale.
  EXPECT_EQ(core()->removeStaleTemporaryDirectories(), 0);

  // A failure names the folder as the caller wrote it.
  Testing::writeTextFile(appdata + "/file", "x");
  try {
    Portable::createDirectory(appdata + "/file/sub");
    FAIL() << "createDirectory succeeded";
  } catch (const ExceptionSystem& e) {
    // The message names the parent that is a regular file, not the "sub" folder asked for, and
    // with backslashes on Windows.
    std::string expected = appdata + "/file";
    if (Testing::onWindows()) std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(e.getMessage(), "error while creating directory " + expected);
  }
}

TEST_F(OrvanCoreTest, VersionIsCutToTheAskedDepth) {
  // A depth of 0, a negative one or one beyond the last part gives all parts. Empty parts are
  // dropped before counting: "1..2" has the parts 1 and 2, and "..." has none.
  const struct {
    const char* version;
    int depth;
    const char* expected;
  } cases[] = {
      {"2.3.1", 2, "2.3"},   {"2.3.1", 0, "2.3.1"}, {"2.3.1", -1, "2.3.1"},
      {"2.3.1", 7, "2.3.1"}, {"1..2", 2, "1.2"},    {"...", 1, ""},
  };
  core()->initialize("Demo", "", "");
  for (const auto& c : cases) {
    core()->version = c.version;
    EXPECT_EQ(core()->getVersion(c.depth), c.expected) << c.version << " at depth " << c.depth;
  }
}

TEST_F(OrvanCoreTest, GetInstanceAfterDestroyInstanceStartsAfresh) {
  core()->initialize("Demo", "1.0", "");
  Singleton<OrvanCore>::destroyInstance();
  EXPECT_FALSE(core()->isInitialized());
  EXPECT_EQ(core()->getProductName(), "");
  EXPECT_EQ(core()->getVersion(0), "");
}

TEST_F(OrvanCoreTest, XmlLayerIsStartedByInitializeAndStoppedWithTheCore) {
  // Compared as a difference, so the test does not depend on starts made before it.
  const int before = OrvanCore::getXmlApiStartCount();
  core()->initialize("Demo", "1", "");
  EXPECT_EQ(OrvanCore::getXmlApiStartCount(), before + 1);
  Singleton<OrvanCore>::destroyInstance();
  EXPECT_EQ(OrvanCore::getXmlApiStartCount(), before);
}

TEST_F(OrvanCoreTest, CoreModuleIsTheModuleNamedCoreAndListsItself) {
  Module* module = core();
  EXPECT_EQ(module->getName(), "Core");
  EXPECT_EQ(module->getTypeName(), "Core");
  EXPECT_EQ(core()->getModules(), std::set<Module*>{module});
  Singleton<OrvanCore>::destroyInstance();
  // The earlier pointer died with the old core, so the new instance is asked for its own address.
  EXPECT_EQ(core()->getModules(), std::set<Module*>{static_cast<Module*>(core())});
}

TEST_F(OrvanCoreTest, ModulesRegisteringOnManyThreadsAreAllListed) {
  struct Plain : Module {
    std::string getName() const override { return "Plain"; }
  };
  // Sized once and never grown, since the core keeps the modules' addresses.
  std::vector<Plain> modules(64);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread t takes t, t + 4 and so on: thread 1 gets 1, 5, up to 61. The shares do not
      // overlap, and the first calls of core() may come from several threads at once.
      for (std::size_t i = static_cast<std::size_t>(t); i < modules.size(); i += 4)
        core()->registerModule(&modules[i]);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(core()->getModules().size(), modules.size() + 1);
  // Unregistered before the vector goes, or the core would be left with dangling pointers until
  // TearDown.
  for (Plain& module : modules) core()->unregisterModule(&module);
  EXPECT_EQ(core()->getModules().size(), 1u);
}

TEST_F(OrvanCoreTest, InstallationDirectoryHoldsTheLibrarysModule) {
  // The build names the module file (the shared library, or this program when
  // the library is linked in): the folder must be an absolute one holding it.
  const std::filesystem::path directory =
      std::filesystem::u8path(core()->getInstallationDirectory());
  // The answer was read as UTF-8, so a non-ASCII folder is found on Windows too.
  EXPECT_TRUE(directory.is_absolute()) << directory;
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / ORVAN_TEST_LIBRARY_MODULE))
      << directory << " does not hold " << ORVAN_TEST_LIBRARY_MODULE;
}

}  // namespace
