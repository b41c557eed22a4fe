#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/utils/Registry.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "support/Files.h"
#include "support/Interrupts.h"
#include "support/TestEnvironment.h"

namespace {

namespace Portable = Orvan::Core::Portable;

const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string section = "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\OrvanRegistryFault]\r\n";

/// `text` (ASCII) in UTF-16LE after a byte-order mark.
std::string utf16LittleEndian(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

class RegistryFault : public Orvan::Testing::TemporaryFolderTest {
 protected:
  void TearDown() override {
    Orvan::Core::Singleton<Orvan::Core::SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();
  }

  /// The user registry file, in a folder that exists.
  std::string registryFile() {
    std::filesystem::create_directories(std::filesystem::u8path(path("xdg-config/orvan")));
    return path("xdg-config/orvan/registry.reg");
  }

  /// The value of "Greeting" read from a user registry file of `contents`,
  /// or the message of the ExceptionCore that reading it raises.
  std::string readFrom(const std::string& contents) {
    Orvan::Testing::writeTextFile(registryFile(), contents);
    return readGreeting();
  }

  std::string readGreeting() {
    Orvan::Core::Singleton<Orvan::Core::OrvanCore>::getInstance()->productName =
        "OrvanRegistryFault";
    try {
      return "value: " + Portable::readRegistry("Greeting", true, false);
    } catch (const Orvan::Exception& error) {
      EXPECT_EQ(error.getType(), "ExceptionCore") << error.getFullMessage();
      return error.getMessage();
    }
  }

  /// Shows the library's log lines of every level on `console`.
  static void logTo(Orvan::Testing::CapturingConsole& console) {
    Orvan::Core::OrvanCore* core = Orvan::Core::Singleton<Orvan::Core::OrvanCore>::getInstance();
    core->setConsole(&console);
    core->consoleLevelMask = 0xFF;
  }

  /// The line that a refused registry file is logged with.
  std::string refusal(const std::string& reason) {
    return "Registry file " + path("xdg-config/orvan/registry.reg") + " is not read: " + reason +
           "\n";
  }
};

TEST_F(RegistryFault, MalformedTruncatedAndMistypedFilesAreTheDocumentedFailures_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  const struct {
    const char* reason;
    std::string contents, expected;
  } cases[] = {
      {"sound file", header + section + "\"Greeting\"=\"hello\"\r\n", "value: hello"},
      {"empty file", "", "unable to open the key"},
      {"binary garbage", std::string("\x00\xff\x13[\x01\"", 6) + std::string(5000, '\xfe'),
       "unable to open the key"},
      {"no header, which is optional", section + "\"Greeting\"=\"hello\"\r\n", "value: hello"},
      {"section never closed", header + "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Orvan",
       "unable to open the key"},
      {"cut after the section", header + section, "unable to get the key value size"},
      {"cut inside the name", header + section + "\"Gree", "unable to get the key value size"},
      {"cut after the equals sign",
       header + section + "\"Greeting\"=", "unable to get the key value size"},
      {"cut inside the value", header + section + "\"Greeting\"=\"hel",
       "unable to get the key value size"},
      {"cut inside a continued hex value", header + section + "\"Greeting\"=hex:01,02,\\",
       "invalid key value type"},
      {"a number", header + section + "\"Greeting\"=dword:0000002a\r\n", "invalid key value type"},
      {"binary data", header + section + "\"Greeting\"=hex:68,69\r\n", "invalid key value type"},
      {"a list of strings", header + section + "\"Greeting\"=hex(7):41,00,00,00\r\n",
       "invalid key value type"},
      {"a very long line", header + section + "\"Greeting\"=\"" + std::string(1 << 20, 'l'),
       "unable to get the key value size"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + section + "\"Greeting\"=\"hello\"\r\n",
       "value: hello"},
      {"UTF-16LE with a byte-order mark, as Windows exports",
       utf16LittleEndian(header + section + "\"Greeting\"=\"hello\"\r\n"), "value: hello"},
  };
  overrideEnvironment("XDG_CONFIG_HOME", path("xdg-config"));
  for (const auto& test : cases) EXPECT_EQ(readFrom(test.contents), test.expected) << test.reason;
}

TEST_F(RegistryFault, AFileLargerThan16MiBIsRefusedLikeAMissingOne_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  overrideEnvironment("XDG_CONFIG_HOME", path("xdg-config"));
  Orvan::Testing::CapturingConsole console;
  logTo(console);
  const std::string sound = header + section + "\"Greeting\"=\"hello\"\r\n";
  const std::size_t limit = 16 * 1024 * 1024;
  // The value comes first; a comment line fills the file up to its size.
  const auto fileOf = [&](std::size_t size) {
    return sound + ";" + std::string(size - sound.size() - 3, 'x') + "\r\n";
  };
  EXPECT_EQ(readFrom(fileOf(limit)), "value: hello");
  EXPECT_TRUE(console.texts().empty());
  EXPECT_EQ(readFrom(fileOf(limit + 1)), "unable to open the key");
  EXPECT_EQ(console.texts(), std::vector<std::string>{refusal("larger than 16 MiB")});
}

/// Ways to put something other than a regular file where the registry file
/// belongs. Reading any of them would never end (a device of endless zeros, a
/// FIFO whose writer never stops) or never start (a FIFO that nobody opens
/// for writing).
enum class NotAFile { linkToDevZero, fifoWithEndlessWriter, fifoWithoutWriter };

TEST_F(RegistryFault, DevicesAndFifosAreRefusedWithoutReadingOrWaiting_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  overrideEnvironment("XDG_CONFIG_HOME", path("xdg-config"));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each case runs in a child process that ends itself if the read hangs or
  // grows, and exits 0 only with the refusal and its log line.
  const auto refusedInAChild = [this](NotAFile kind) {
    if (!Orvan::Testing::limitThisProcess(10, 512u << 20)) std::_Exit(2);
    const std::string file = registryFile();
    bool made = true;
    if (kind == NotAFile::linkToDevZero) {
      std::error_code error;
      std::filesystem::create_symlink("/dev/zero", file, error);
      made = !error;
    } else {
      made = Orvan::Testing::makeFifo(file);
      if (made && kind == NotAFile::fifoWithEndlessWriter)
        Orvan::Testing::writeIntoFifoForever(file);
    }
    if (!made) std::_Exit(3);
    Orvan::Testing::CapturingConsole console;
    logTo(console);
    const std::string result = readGreeting();
    const std::vector<std::string> lines = console.texts();
    const bool refused = result == "unable to open the key" &&
                         lines == std::vector<std::string>{refusal("not a regular file")};
    if (!refused) {
      std::fprintf(stderr, "answer: %s\n", result.c_str());
      for (const std::string& line : lines) std::fprintf(stderr, "log: %s", line.c_str());
    }
    TemporaryFolderTest::TearDown();
    std::_Exit(refused ? 0 : 1);
  };
  EXPECT_EXIT(refusedInAChild(NotAFile::linkToDevZero), ::testing::ExitedWithCode(0), "")
      << "a link to /dev/zero";
  EXPECT_EXIT(refusedInAChild(NotAFile::fifoWithEndlessWriter), ::testing::ExitedWithCode(0), "")
      << "a FIFO with an endless writer";
  EXPECT_EXIT(refusedInAChild(NotAFile::fifoWithoutWriter), ::testing::ExitedWithCode(0), "")
      << "a FIFO without a writer";
}

}  // namespace
