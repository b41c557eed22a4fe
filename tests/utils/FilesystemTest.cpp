/*
 * Runs the portable file functions against a real temporary folder and checks both what appears on
 * disk and how failures are reported. Names passed to path() lie inside that folder. expectThrow
 * compares an error's type, message and reporting function, so a change to any of these breaks
 * tests here. Tests whose names end in _Win32 or _Posix skip themselves on the other system; the
 * rest must hold on both, with systemForm covering the different separators.
 */
#include <orvan/utils/Filesystem.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvan::Core::Portable;
using Orvan::ExceptionFile;
using Orvan::ExceptionSystem;
using Orvan::Testing::onWindows;
using Orvan::Testing::readTextFile;
using Orvan::Testing::writeTextFile;

/// The path with the system's separator, as the folder-creating functions name
/// the parents they fail on.
std::string systemForm(std::string path) {
  // On Windows "a/b" becomes "a\b"; elsewhere nothing changes. A message about a failing parent
  // needs this, while one about the whole path repeats the caller's own spelling.
  if (onWindows())
    for (char& c : path)
      if (c == '/') c = '\\';
  return path;
}

// Built through u8path because on Windows a path made from a plain std::string is read in the
// system's narrow encoding, not as UTF-8.
fs::path native(const std::string& utf8) { return fs::u8path(utf8); }

class FilesystemTest : public Orvan::Testing::TemporaryFolderTest {
 protected:
  /// Runs `call`, which must throw `E` with `message` from `function`.
  template <class E>
  void expectThrow(const std::function<void()>& call, const std::string& message,
                   const std::string& function) {
    // An exception of a type other than E passes this catch and fails the test through GoogleTest
    // instead.
    try {
      call();
      ADD_FAILURE() << "nothing thrown, expected \"" << message << "\"";
    } catch (const E& e) {
      EXPECT_EQ(e.getMessage(), message);
      EXPECT_EQ(e.getFunction(), function);
    }
  }
};

TEST_F(FilesystemTest, CreateDirectoryMakesEveryMissingParent) {
  createDirectory("");  // nothing to do
  // The backslash separates folders on POSIX too: the result must be a, a/b and a/b/c, not one
  // folder named "b\c".
  createDirectory(path("a/b\\c"));
  EXPECT_TRUE(isDirectory(path("a")));
  EXPECT_TRUE(isDirectory(path("a/b")));
  EXPECT_TRUE(isDirectory(path("a/b/c")));
  for (const char* existing : {"a/b/c", "a/b/c/", "a/b/c\\", "a/b/c//"})
    EXPECT_NO_THROW(createDirectory(path(existing))) << existing;
}

TEST_F(FilesystemTest, CreateDirectoryFailsWhereARegularFileStands) {
  writeTextFile(path("file"), "x");
  expectThrow<ExceptionSystem>([&] { createDirectory(path("file")); },
                               "error while creating directory " + path("file"),
                               "Orvan::Core::Portable::createDirectory");
  // The message names the parent that failed, "file", not the leaf that was asked for, and nothing
  // is created below it.
  expectThrow<ExceptionSystem>([&] { createDirectory(path("file/sub/leaf")); },
                               "error while creating directory " + systemForm(path("file")),
                               "Orvan::Core::Portable::createDirectory");
  EXPECT_FALSE(isDirectory(path("file/sub")));
}

TEST_F(FilesystemTest, CreateDirectoryAcceptsAFolderMadeBySomeoneElseMeanwhile) {
  // Many threads create the same trees at once; whoever loses a race finds the
  // folder made by another and must not fail.
  constexpr int threadCount = 8;
  std::mutex mutex;
  std::condition_variable started;
  int waiting = threadCount;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&] {
      {
        // The threads gather here; the last to arrive brings waiting from 1 to 0 and wakes the
        // others, so all start on the same trees together. The predicate guards against wake-ups
        // without cause and lets the last thread through without sleeping.
        std::unique_lock<std::mutex> lock(mutex);
        if (--waiting == 0) started.notify_all();
        started.wait(lock, [&] { return waiting == 0; });
      }
      for (int tree = 0; tree < 20; ++tree) {
        try {
          createDirectory(path("race/" + std::to_string(tree) + "/x/y"));
        } catch (const Orvan::Exception& e) {
          // An exception leaving a thread function would end the whole program, so the messages
          // are collected under the lock and judged after the joins.
          std::lock_guard<std::mutex> lock(mutex);
          failures.push_back(e.getMessage());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>());
  for (int tree = 0; tree < 20; ++tree)
    EXPECT_TRUE(isDirectory(path("race/" + std::to_string(tree) + "/x/y")));
}

TEST_F(FilesystemTest, BareDriveMustExist_Win32) {
  if (!onWindows()) GTEST_SKIP() << "drive letters exist on Windows only";
  EXPECT_NO_THROW(createDirectory("C:"));
  std::string missing;
  for (char letter = 'Q'; letter <= 'Y' && missing.empty(); ++letter)
    if (!fs::exists(std::string(1, letter) + ":\\")) missing = std::string(1, letter) + ":";
  ASSERT_FALSE(missing.empty()) << "every drive letter from Q to Y is in use";
  expectThrow<ExceptionSystem>([&] { createDirectory(missing); }, "invalid drive " + missing,
                               "Orvan::Core::Portable::createDirectory");
}

TEST_F(FilesystemTest, DriveLikeNameIsAnOrdinaryFolder_Posix) {
  if (onWindows()) GTEST_SKIP() << "\"X:\" is a drive on Windows";
  createDirectory(path("X:/inner"));
  EXPECT_TRUE(isDirectory(path("X:")));
  EXPECT_TRUE(isDirectory(path("X:/inner")));
}

// The last row goes through a regular file as if it were a folder; both queries must answer false
// for it rather than throw.
TEST_F(FilesystemTest, QueriesTellFoldersFromFiles) {
  createDirectory(path("folder"));
  writeTextFile(path("file.txt"), "content");
  const struct {
    std::string path;
    bool directory;
    bool file;
  } cases[] = {
      {path("folder"), true, false},
      {path("file.txt"), false, true},
      {path("missing"), false, false},
      {path("file.txt/below"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDirectory(c.path), c.directory) << c.path;
    EXPECT_EQ(fileExists(c.path), c.file) << c.path;
  }
}

TEST_F(FilesystemTest, FileOpenTakesTheModeText) {
  EXPECT_EQ(fileOpen(path("missing.txt"), "rb"), nullptr);
  std::FILE* out = fileOpen(path("new.txt"), "wb");
  ASSERT_NE(out, nullptr);
  // In binary mode the line end stays one byte; a text stream on Windows would write two.
  std::fputs("a\nb", out);
  std::fclose(out);
  EXPECT_EQ(readTextFile(path("new.txt")), "a\nb");
}

TEST_F(FilesystemTest, LastWriteTimeIsTodaysUtcDate) {
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    const std::tm* date = std::gmtime(&now);
    return std::vector<int>{date->tm_year + 1900, date->tm_mon + 1, date->tm_mday};
  };
  const std::vector<int> before = today();
  writeTextFile(path("dated.txt"), "x");
  int year = 0, month = 0, day = 0;
  getFileLastWriteTime(path("dated.txt"), year, month, day);
  const std::vector<int> after = today();
  const std::vector<int> got{year, month, day};
  EXPECT_TRUE(got == before || got == after)
      << year << "-" << month << "-" << day << " is not today (UTC)";
  // The file is free again: the time is read through a handle that was closed.
  Orvan::Testing::HeldFile held(path("dated.txt"));
  EXPECT_TRUE(held.isHeld());
}

TEST_F(FilesystemTest, LastWriteTimeOfAMissingFileFailsWithTheSystemCode) {
  int year = 0, month = 0, day = 0;
  // ENOENT and ERROR_FILE_NOT_FOUND are both 2.
  expectThrow<ExceptionSystem>([&] { getFileLastWriteTime(path("missing.txt"), year, month, day); },
                               "Error while retrieving file time (invalid handle = 2)",
                               "Orvan::Core::Portable::getFileLastWriteTime");
}

TEST_F(FilesystemTest, LastWriteTimeOfAFileHeldOpenIsASharingViolation_Win32) {
  if (!onWindows()) GTEST_SKIP() << "only Windows locks files that are open";
  writeTextFile(path("busy.txt"), "x");
  // While held is alive the file stays open, and opening it again fails with
  // ERROR_SHARING_VIOLATION, which is 32.
  Orvan::Testing::HeldFile held(path("busy.txt"));
  ASSERT_TRUE(held.isHeld());
  int year = 0, month = 0, day = 0;
  expectThrow<ExceptionSystem>([&] { getFileLastWriteTime(path("busy.txt"), year, month, day); },
                               "Error while retrieving file time (invalid handle = 32)",
                               "Orvan::Core::Portable::getFileLastWriteTime");
}

TEST_F(FilesystemTest, CopyFileCopiesEveryByteIntoAFileOrAFolder) {
  std::string contents;
  // Steps of 7, which shares no factor with 256, run through all 256 byte values. Among them are
  // those that text mode on Windows treats specially: 10 at i = 38, 13 at i = 75 and 26 at i =
  // 150.
  for (int i = 0; i < 10000; ++i) contents += static_cast<char>(i * 7);  // NULs and CRs
  writeTextFile(path("source.bin"), contents);
  writeTextFile(path("copy.bin"), std::string(20000, 'o'));  // truncated by the copy

  copyFile(path("source.bin"), path("copy.bin"));
  EXPECT_EQ(readTextFile(path("copy.bin")), contents);

  createDirectory(path("into"));
  copyFile(path("source.bin"), path("into"));
  EXPECT_EQ(readTextFile(path("into/source.bin")), contents);

  // With no bytes to copy, the target must still be created.
  writeTextFile(path("empty"), "");
  copyFile(path("empty"), path("empty.copy"));
  EXPECT_TRUE(fileExists(path("empty.copy")));
  EXPECT_EQ(readTextFile(path("empty.copy")), "");
}

TEST_F(FilesystemTest, CopyFileRefusesToCopyAFileOntoItself) {
  createDirectory(path("dir"));
  writeTextFile(path("dir/self.txt"), "precious");
  const std::string source = path("dir/self.txt");
  // The targets reach the same file by its own name, through "..", by its folder and with the
  // system's separators, so comparing the two strings is not enough. The check has to come before
  // the target is opened, since opening it for writing would empty the source.
  for (const std::string& target :
       {source, path("dir/../dir/self.txt"), path("dir"), systemForm(source)}) {
    expectThrow<ExceptionFile>([&] { copyFile(source, target); },
                               "Cannot copy file '" + source + "' onto itself",
                               "Orvan::Core::Portable::copyFile");
  }
  EXPECT_EQ(readTextFile(source), "precious");
}

TEST_F(FilesystemTest, CopyFileReportsFilesThatCannotBeOpened) {
  writeTextFile(path("source.txt"), "x");
  // These errors come from openFile and pass through copyFile unchanged, naming the file that
  // failed. The second also shows that missing parents of the target are not created.
  expectThrow<ExceptionFile>([&] { copyFile(path("missing.txt"), path("copy.txt")); },
                             "Invalid file path '" + path("missing.txt") + "'",
                             "Orvan::Core::RegularFile::openFile");
  expectThrow<ExceptionFile>([&] { copyFile(path("source.txt"), path("no/such/copy.txt")); },
                             "Invalid file path '" + path("no/such/copy.txt") + "'",
                             "Orvan::Core::RegularFile::openFile");
}

TEST_F(FilesystemTest, CopyFileOfAFolderFailsInsteadOfWaitingForItsEnd) {
  // POSIX opens a folder as a stream whose every read fails; Windows refuses to
  // open it. Either way the copy must stop with an error.
  createDirectory(path("folder"));
  EXPECT_THROW(copyFile(path("folder"), path("copy")), ExceptionFile);
}

TEST_F(FilesystemTest, CopyFileReportsAFullDevice_Posix) {
  if (onWindows()) GTEST_SKIP() << "/dev/full is a Linux device";
  for (std::size_t size : {std::size_t{10}, std::size_t{100000}}) {
    writeTextFile(path("source.bin"), std::string(size, 's'));
    try {
      copyFile(path("source.bin"), "/dev/full");
      ADD_FAILURE() << "copying " << size << " bytes to a full device succeeded";
    } catch (const ExceptionFile& e) {
      // A block that reaches the device fails its write; one that stays in the
      // stream's buffer fails when the target is closed.
      if (e.getMessage() == "Error while writing file '/dev/full'") {
        EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::copyFile");
      } else {
        EXPECT_EQ(e.getMessage(), "Error while closing file '/dev/full'");
        EXPECT_EQ(e.getFunction(), "Orvan::Core::RegularFile::close");
      }
    }
  }
}

TEST_F(FilesystemTest, NonAsciiNamesReachTheSystemIntact) {
  // The literal is split because a hex escape takes every hex digit that follows: joined, \xB6de
  // would be read as one escape too large for a char.
  const std::string folder = path(
      "Jos\xC3\xA9/\xC3\x9Cnic\xC3\xB6"
      "de");
  createDirectory(folder);
  EXPECT_TRUE(isDirectory(folder));
  // Asked of the standard library as well, since a wrong conversion used both to create and to
  // query the folder would go unnoticed by isDirectory.
  EXPECT_TRUE(fs::is_directory(native(folder)));

  const std::string file = folder + "/r\xC3\xA9sum\xC3\xA9.txt";
  {
    // The block ends the life of out before the file is read back, so no text is left waiting in
    // its buffer.
    Orvan::Core::RegularFile out(file);
    out.openFile(Orvan::Core::FileStreamMode::Write);
    out.writeFormatted("%s", "caf\xC3\xA9");
  }
  EXPECT_TRUE(fileExists(file));
  EXPECT_EQ(readTextFile(file), "caf\xC3\xA9");
  int year = 0, month = 0, day = 0;
  EXPECT_NO_THROW(getFileLastWriteTime(file, year, month, day));
  EXPECT_GT(year, 2000);

  copyFile(file, folder + "/\xC3\xA7opie.txt");
  EXPECT_EQ(readTextFile(folder + "/\xC3\xA7opie.txt"), "caf\xC3\xA9");

  createExclusiveDirectory(folder + "/priv\xC3\xA9");
  createSharedDirectory(folder + "/partag\xC3\xA9");
  EXPECT_TRUE(fs::is_directory(native(folder + "/priv\xC3\xA9")));
  EXPECT_TRUE(fs::is_directory(native(folder + "/partag\xC3\xA9")));
}

TEST_F(FilesystemTest, ExclusiveDirectoryIsNewOrFails) {
  const std::string name = path("parents/private");
  createExclusiveDirectory(name);
  EXPECT_TRUE(isDirectory(name));
  writeTextFile(path("file"), "x");
  // Unlike createDirectory, this one refuses a folder that already exists, so success means that
  // the call itself made it.
  for (const std::string& existing : {name, path("file")}) {
    expectThrow<ExceptionSystem>([&] { createExclusiveDirectory(existing); },
                                 "error while creating directory " + existing,
                                 "Orvan::Core::Portable::createExclusiveDirectory");
  }
  // Missing parents are created on the way. One that fails is named in the message, but the
  // reported function is still createExclusiveDirectory.
  expectThrow<ExceptionSystem>([&] { createExclusiveDirectory(path("file/below")); },
                               "error while creating directory " + systemForm(path("file")),
                               "Orvan::Core::Portable::createExclusiveDirectory");
}

TEST_F(FilesystemTest, ExclusiveDirectoryIsPrivate_Posix) {
  if (onWindows()) GTEST_SKIP() << "POSIX modes";
  createExclusiveDirectory(path("private"));
  // The mask covers the set-id and sticky bits too, so this asks for exactly 0700.
  EXPECT_EQ(fs::status(path("private")).permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST_F(FilesystemTest, SharedDirectoryIsCreatedOrAcceptedWhenItIsAFolder) {
  const std::string name = path("parents/shared");
  createSharedDirectory(name);
  EXPECT_TRUE(isDirectory(name));
  EXPECT_NO_THROW(createSharedDirectory(name)) << "an existing shared folder is fine";
  writeTextFile(path("file"), "x");
  expectThrow<ExceptionSystem>([&] { createSharedDirectory(path("file")); },
                               "error while creating directory " + path("file"),
                               "Orvan::Core::Portable::createSharedDirectory");
}

TEST_F(FilesystemTest, SharedDirectoryIsWorldWritableAndSticky_Posix) {
  if (onWindows()) GTEST_SKIP() << "POSIX modes";
  createSharedDirectory(path("shared"));
  // The mode must be exactly 01777. A usual umask of 022 would turn 0777 into 0755, so a mode
  // passed at creation is not enough by itself.
  EXPECT_EQ(fs::status(path("shared")).permissions() & fs::perms::mask,
            fs::perms::all | fs::perms::sticky_bit);
  // A folder of the user's own that others cannot write into is accepted as it
  // is, and so is one that others may write into when it is sticky.
  fs::create_directory(path("mine"));
  // Modes are set in a second step because the umask takes part in create_directory. This folder
  // gets 0700, the next one 01770.
  fs::permissions(path("mine"), fs::perms::owner_all);
  EXPECT_NO_THROW(createSharedDirectory(path("mine")));
  fs::create_directory(path("group"));
  fs::permissions(path("group"),
                  fs::perms::owner_all | fs::perms::group_all | fs::perms::sticky_bit);
  EXPECT_NO_THROW(createSharedDirectory(path("group")));
}

TEST_F(FilesystemTest, SharedDirectoryRefusesUnsafeFolders_Posix) {
  if (onWindows()) GTEST_SKIP() << "POSIX ownership, links and modes";
  fs::create_directory(path("real"));
  fs::create_directory_symlink(path("real"), path("link"));
  fs::create_directory(path("open"));
  fs::permissions(path("open"), fs::perms::all);  // world-writable, not sticky
  fs::create_directory(path("group"));
  // Without the sticky bit, whoever may write into a folder may also remove or rename entries that
  // belong to others, and that holds for a group as for the world.
  fs::permissions(path("group"), fs::perms::owner_all | fs::perms::group_all);  // not sticky
  std::vector<std::string> unsafe{path("link"), path("open"), path("group")};
  fs::create_directory(path("theirs"));
  // Giving a folder away usually takes root rights, so this case joins the list only when the
  // change succeeded.
  if (Orvan::Testing::giveToAnotherUser(path("theirs"))) unsafe.push_back(path("theirs"));
  for (const std::string& name : unsafe)
    expectThrow<ExceptionSystem>([&] { createSharedDirectory(name); },
                                 "error while creating directory " + name,
                                 "Orvan::Core::Portable::createSharedDirectory");
}

}  // namespace
