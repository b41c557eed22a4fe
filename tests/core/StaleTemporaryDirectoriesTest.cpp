// The removal of the temporary folders that ended sessions left behind.
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/Files.h"
#include "support/Processes.h"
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
                                                      const std::string& tag) {
    return std::make_unique<Testing::ChildProcess>(
        Testing::programDirectory() + "/" + ORVAN_SESSION_CHILD,
        std::vector<std::string>{product, tag});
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
