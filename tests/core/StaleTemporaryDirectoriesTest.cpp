// The removal of the temporary folders that ended sessions left behind.
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Processes.h"
#include "support/SmallStack.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
namespace fs = std::filesystem;

class StaleTemporaryDirectoriesTest : public Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    overrideEnvironment("ORV_TMP_DIR", parent());
    fs::create_directories(fs::u8path(parent()));
  }
  void TearDown() override {
    Singleton<SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();
  }

  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }
  std::string parent() const { return path("sessions"); }

  /// Starts a session of `product` in a child process and answers its
  /// temporary folder (empty when the child did not get that far).
  static std::string startSession(Testing::ChildProcess& child) {
    if (!child.isStarted()) return std::string();
    for (;;) {
      const std::string line = child.readLine();
      if (line.empty()) return std::string();
      if (line.rfind("folder ", 0) == 0) return line.substr(7);
    }
  }

  static std::unique_ptr<Testing::ChildProcess> child(const std::string& product,
                                                      const std::string& tag,
                                                      const std::string& mode = "") {
    std::vector<std::string> arguments{product, tag};
    if (!mode.empty()) arguments.push_back(mode);
    return std::make_unique<Testing::ChildProcess>(
        Testing::programDirectory() + "/" + ORVAN_SESSION_CHILD, arguments);
  }

  /// The folder of a session of `product` whose process has ended.
  std::string endedSession(const std::string& product) {
    auto dead = child(product, "dead");
    const std::string folder = startSession(*dead);
    dead->kill();
    return folder;
  }

  static bool exists(const std::string& name) {
    std::error_code error;
    return fs::exists(fs::symlink_status(fs::u8path(name), error));
  }
};

TEST_F(StaleTemporaryDirectoriesTest, OnlyFoldersOfEndedSessionsOfTheProductGo) {
  // Sessions of the product that end by force, one that lives on, and one of
  // another product.
  auto dead = child("Stale", "dead");
  const std::string deadFolder = startSession(*dead);
  ASSERT_FALSE(deadFolder.empty());
  auto live = child("Stale", "live");
  const std::string liveFolder = startSession(*live);
  ASSERT_FALSE(liveFolder.empty());
  auto other = child("Other", "other");
  const std::string otherFolder = startSession(*other);
  ASSERT_FALSE(otherFolder.empty());
  for (const std::string& folder : {deadFolder, liveFolder, otherFolder}) {
    EXPECT_EQ(folder.rfind(parent() + "/", 0), 0u) << folder;
    EXPECT_TRUE(exists(folder + ".owner")) << folder;
  }
  dead->kill();
  other->kill();

  // What the dead session left inside its folder, with links out of it.
  fs::create_directories(fs::u8path(deadFolder + "/sub/deeper"));
  Testing::writeTextFile(deadFolder + "/sub/deeper/data.txt", "data");
  fs::create_directories(fs::u8path(path("outside")));
  Testing::writeTextFile(path("outside/keep.txt"), "keep");
  const bool linked =
      Testing::makeSymbolicLink(path("outside"), deadFolder + "/sub/folderLink", true) &&
      Testing::makeSymbolicLink(path("outside/keep.txt"), deadFolder + "/fileLink", false);
  if (!linked) {
    EXPECT_TRUE(Testing::onWindows()) << "links are made everywhere but on Windows";
  }

  // A folder without a marker, and one whose marker names the live process
  // with another start time: a later process that got the same id.
  const std::string unmarked = parent() + "/" + std::string(64, 'u');
  fs::create_directories(fs::u8path(unmarked));
  const std::string reused = parent() + "/" + std::string(64, 'r');
  fs::create_directories(fs::u8path(reused + "/inside"));
  std::string marker = Testing::readTextFile(liveFolder + ".owner");
  const std::size_t started = marker.find("\nstarted ");
  ASSERT_NE(started, std::string::npos) << marker;
  marker = marker.substr(0, started) + "\nstarted 1\n";
  Testing::writeTextFile(reused + ".owner", marker);

  // Another user's marker for an ended process, where owners can be changed.
  const std::string foreign = parent() + "/" + std::string(64, 'f');
  fs::create_directories(fs::u8path(foreign));
  Testing::writeTextFile(foreign + ".owner", Testing::readTextFile(deadFolder + ".owner"));
  const bool foreignMarker = Testing::giveToAnotherUser(foreign + ".owner");
  if (!foreignMarker) {
    // Owners cannot be changed here: the copy would be this user's.
    fs::remove_all(fs::u8path(foreign));
    fs::remove(fs::u8path(foreign + ".owner"));
  }

  core()->initialize("Stale", "1", "");
  const std::string own = core()->getTemporaryDirectory();
  EXPECT_EQ(own.rfind(parent() + "/", 0), 0u) << own;

  EXPECT_EQ(core()->removeStaleTemporaryDirectories(), 2);
  EXPECT_FALSE(exists(deadFolder));
  EXPECT_FALSE(exists(deadFolder + ".owner"));
  EXPECT_FALSE(exists(reused));
  EXPECT_FALSE(exists(reused + ".owner"));
  for (const std::string& kept : {liveFolder, otherFolder, own}) {
    EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_TRUE(exists(kept + ".owner")) << kept;
  }
  EXPECT_TRUE(exists(unmarked));
  if (foreignMarker) {
    EXPECT_TRUE(exists(foreign));
    EXPECT_TRUE(exists(foreign + ".owner"));
  }
  // The links went, not what they point to.
  EXPECT_EQ(Testing::readTextFile(path("outside/keep.txt")), "keep");
  EXPECT_TRUE(exists(path("outside")));

  EXPECT_EQ(core()->removeStaleTemporaryDirectories(), 0);
  live->kill();
  EXPECT_EQ(core()->removeStaleTemporaryDirectories(), 1);
  EXPECT_FALSE(exists(liveFolder));
  EXPECT_TRUE(exists(own));
}

TEST_F(StaleTemporaryDirectoriesTest, ALinkInPlaceOfAFolderGoesItselfAndNothingOutsideIsTouched) {
  // A marker that names an ended session, beside a link to a folder outside.
  auto dead = child("Stale", "dead");
  const std::string deadFolder = startSession(*dead);
  ASSERT_FALSE(deadFolder.empty());
  dead->kill();
  fs::remove_all(fs::u8path(deadFolder));
  fs::create_directories(fs::u8path(path("outside")));
  Testing::writeTextFile(path("outside/keep.txt"), "keep");
  if (!Testing::makeSymbolicLink(path("outside"), deadFolder, true)) {
    EXPECT_TRUE(Testing::onWindows());
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  // A marker that is a link to a marker is no marker.
  const std::string linkedMarker = parent() + "/" + std::string(64, 'l') + ".owner";
  ASSERT_TRUE(Testing::makeSymbolicLink(deadFolder + ".owner", linkedMarker, false));
  const std::string linkedFolder = parent() + "/" + std::string(64, 'l');
  fs::create_directories(fs::u8path(linkedFolder));

  core()->initialize("Stale", "1", "");
  EXPECT_EQ(core()->removeStaleTemporaryDirectories(), 1);
  EXPECT_FALSE(exists(deadFolder));
  EXPECT_EQ(Testing::readTextFile(path("outside/keep.txt")), "keep");
  EXPECT_TRUE(exists(linkedFolder));
}

TEST_F(StaleTemporaryDirectoriesTest, ATreeDeeperThanTheOpenFileLimitGoesOnASmallStack) {
  // Far more levels than the process may hold files open or a small stack
  // has room for frames. Under Wine every call walks the whole path, so the
  // tree is shallower there; Wine also gives a thread more stack than it
  // asks for, so there the test shows the removal but not its bounds.
  const int levels = Testing::onWindows() ? 250 : 30000;
  const std::size_t stack = (Testing::onWindows() ? 128 : 512) * 1024;
  const std::string folder = endedSession("Stale");
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(Testing::makeDeepTree(folder, levels));
  core()->initialize("Stale", "1", "");
  int removed = -1;
  {
    Testing::OpenFileLimit limit(1024);
    EXPECT_TRUE(limit.isSet() || Testing::onWindows());
    Testing::runOnSmallStack(stack, [&] { removed = core()->removeStaleTemporaryDirectories(); });
  }
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(exists(folder));
  EXPECT_FALSE(exists(folder + ".owner"));
}

TEST_F(StaleTemporaryDirectoriesTest, TwoProcessesRemovingAtOnceCountEachFolderOnce) {
  // 200 folders of ended sessions, with some contents each, so that both
  // processes are at work in the same folders at the same time.
  const std::string dead = endedSession("Stale");
  ASSERT_FALSE(dead.empty());
  const std::string marker = Testing::readTextFile(dead + ".owner");
  std::vector<std::string> folders;
  for (int i = 0; i < 200; ++i) {
    std::string identifier(64, 'a');
    for (int value = i, at = 63; value > 0; value /= 26, --at)
      identifier[static_cast<std::size_t>(at)] = static_cast<char>('a' + value % 26);
    const std::string folder = parent() + "/" + identifier;
    if (folder != dead) folders.push_back(folder);
    for (const char* sub : {"/one/two", "/three"}) fs::create_directories(fs::u8path(folder + sub));
    for (int file = 0; file < 10; ++file)
      Testing::writeTextFile(folder + "/one/f" + std::to_string(file), "x");
    Testing::writeTextFile(folder + ".owner", marker);
  }
  folders.push_back(dead);
  fs::create_directories(fs::u8path(dead + "/one"));

  auto first = child("Stale", "first", "remove");
  auto second = child("Stale", "second", "remove");
  const std::string firstFolder = startSession(*first);
  const std::string secondFolder = startSession(*second);
  ASSERT_FALSE(firstFolder.empty());
  ASSERT_FALSE(secondFolder.empty());
  // Both at once, and both alive until both are done: a remover that ended
  // would leave its own session to the other.
  first->writeLine("go");
  second->writeLine("go");
  int counts[2] = {-1, -1};
  Testing::ChildProcess* removers[2] = {first.get(), second.get()};
  for (int i = 0; i < 2; ++i) {
    const std::string line = removers[i]->readLine();
    ASSERT_EQ(line.rfind("removed ", 0), 0u) << line;
    counts[i] = std::stoi(line.substr(8));
  }
  // A marker goes only after its folder, and counts for one process only.
  int gone = 0;
  for (const std::string& folder : folders) {
    if (!exists(folder + ".owner")) ++gone;
    EXPECT_TRUE(exists(folder + ".owner") || !exists(folder)) << folder;
  }
  EXPECT_EQ(counts[0] + counts[1], gone) << counts[0] << " + " << counts[1];
  // On Windows an entry that the other process is deleting stays until its
  // last handle closes, and a folder that still shows it cannot go yet; under
  // Wine, a listing taken while the other process deletes may also miss
  // entries. Such a folder keeps its marker, and a later call finishes it.
  // POSIX removal never trips over the other process. The removers' own
  // sessions are left once they have ended.
  first->kill();
  second->kill();
  folders.push_back(firstFolder);
  folders.push_back(secondFolder);
  core()->initialize("Stale", "1", "");
  const int later = core()->removeStaleTemporaryDirectories();
  EXPECT_EQ(gone + later, static_cast<int>(folders.size()));
  if (!Testing::onWindows()) {
    EXPECT_EQ(later, 2);
  }
  for (const std::string& folder : folders) {
    EXPECT_FALSE(exists(folder)) << folder;
    EXPECT_FALSE(exists(folder + ".owner")) << folder;
  }
}

TEST_F(StaleTemporaryDirectoriesTest, IsRefusedBeforeTheSessionHasAFolder) {
  EXPECT_THROW(core()->removeStaleTemporaryDirectories(), ExceptionCore);
}

TEST_F(StaleTemporaryDirectoriesTest, EachSessionWritesItsMarkerBesideItsFolderOnly) {
  core()->initialize("Stale", "1", "");
  const std::string own = core()->getTemporaryDirectory();
  const std::string marker = Testing::readTextFile(own + ".owner");
  EXPECT_NE(marker.find("\nproduct Stale\n"), std::string::npos) << marker;
  EXPECT_TRUE(fs::is_empty(fs::u8path(own)));
}

}  // namespace
