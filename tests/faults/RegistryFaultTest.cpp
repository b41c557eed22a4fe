#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Registry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"
#include "utils/RegistryBackend.h"

namespace {

namespace Portable = Orvan::Core::Portable;

const std::string key = "SOFTWARE\\Orvan Software\\OrvanRegistryFault";
const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string section = "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\OrvanRegistryFault]\r\n";

class RegistryFault : public Orvan::Testing::TemporaryFolderTest {
 protected:
  /// The value of "Greeting" read from a user registry file of `contents`,
  /// or the message of the ExceptionCore that reading it raises.
  std::string readFrom(const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::u8path(path("xdg-config/orvan")));
    Orvan::Testing::writeTextFile(path("xdg-config/orvan/registry.reg"), contents);
    try {
      return "value: " + Portable::backend::readRegistryValue(key, "Greeting", true);
    } catch (const Orvan::Exception& error) {
      EXPECT_EQ(error.getType(), "ExceptionCore") << error.getFullMessage();
      return error.getMessage();
    }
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
  };
  overrideEnvironment("XDG_CONFIG_HOME", path("xdg-config"));
  for (const auto& test : cases) EXPECT_EQ(readFrom(test.contents), test.expected) << test.reason;
}

}  // namespace
