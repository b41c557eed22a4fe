#include <orvan/utils/Registry.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"
#include "utils/RegistryBackend.h"

namespace {

namespace Portable = Orvan::Core::Portable;
using Orvan::Testing::onWindows;

const std::string testKey = "SOFTWARE\\Orvan Software\\OrvanRegistryTest";

/// The values that the test suite's CTest fixture stores in the registry on
/// Windows; elsewhere each test writes them into the registry files that its
/// folder's XDG variables point at.
class RegistryTest : public Orvan::Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    if (onWindows()) return;
    writeRegistryFile(path("xdg-config/orvan"),
                      "Windows Registry Editor Version 5.00\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software]\r\n"
                      "\"OrvanRegistryTestTopLevel\"=\"top level\"\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\OrvanRegistryTest]\r\n"
                      "@=\"default text\"\r\n"
                      "\"Greeting\"=\"hello registry\"\r\n"
                      "\"Number\"=dword:0000002a\r\n");
    writeRegistryFile(path("xdg-config-dirs/orvan"),
                      "Windows Registry Editor Version 5.00\r\n"
                      "\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvan Software\\OrvanRegistryTest]\r\n"
                      "\"Greeting\"=\"hello machine\"\r\n");
  }

  void writeRegistryFile(const std::string& folder, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    Orvan::Testing::writeTextFile(folder + "/registry.reg", contents);
  }
};

/// The ExceptionCore message that reading `name` under `key` raises; empty when
/// it raises nothing.
std::string failureOf(const std::string& key, const std::string& name, bool currentUser) {
  try {
    Portable::backend::readRegistryValue(key, name, currentUser);
  } catch (const Orvan::Exception& error) {
    EXPECT_EQ(error.getType(), "ExceptionCore");
    EXPECT_EQ(error.getFunction(), "Orvan::Core::Portable::readRegistry");
    return error.getMessage();
  }
  return "";
}

TEST_F(RegistryTest, ReadsStringValuesOfEitherHive) {
  const struct {
    bool currentUser;
    std::string key, name, value;
  } cases[] = {
      {true, testKey, "Greeting", "hello registry"},
      {true, "software\\orvan software\\ORVANREGISTRYTEST", "greeting", "hello registry"},
      {true, testKey, "", "default text"},
      {false, testKey, "Greeting", "hello machine"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(Portable::backend::readRegistryValue(test.key, test.name, test.currentUser),
              test.value)
        << test.key << " " << test.name << (test.currentUser ? " of the user" : " of the machine");
}

TEST_F(RegistryTest, FailuresAreExceptionCoreWithTheirMessage) {
  const struct {
    bool currentUser;
    std::string key, name, message;
  } cases[] = {
      {true, testKey, "Number", "invalid key value type"},
      {true, testKey, "Absent", "unable to get the key value size"},
      {false, testKey, "Number", "unable to get the key value size"},
      {true, testKey + "Missing", "Greeting", "unable to open the key"},
      {false, testKey + "Missing", "Greeting", "unable to open the key"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(failureOf(test.key, test.name, test.currentUser), test.message)
        << test.key << " " << test.name;
}

TEST_F(RegistryTest, WithoutProductKeyReadsTheCompanyKey) {
  EXPECT_EQ(Portable::readRegistry("OrvanRegistryTestTopLevel", true, true), "top level");
}

TEST_F(RegistryTest, MissingRegistryFileMeansMissingKey_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  overrideEnvironment("XDG_CONFIG_HOME", path("elsewhere"));
  overrideEnvironment("XDG_CONFIG_DIRS", path("elsewhere"));
  EXPECT_EQ(failureOf(testKey, "Greeting", true), "unable to open the key");
  EXPECT_EQ(failureOf(testKey, "Greeting", false), "unable to open the key");
}

TEST_F(RegistryTest, RegistryFilesFollowTheXdgDefaults_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  // The user's file under HOME/.config when XDG_CONFIG_HOME is unset; the
  // machine's under the first of the XDG_CONFIG_DIRS folders.
  std::filesystem::create_directories(std::filesystem::u8path(path("home")));
  std::filesystem::rename(std::filesystem::u8path(path("xdg-config")),
                          std::filesystem::u8path(path("home/.config")));
  overrideEnvironment("HOME", path("home"));
  overrideEnvironment("XDG_CONFIG_HOME", std::nullopt);
  overrideEnvironment("XDG_CONFIG_DIRS", path("xdg-config-dirs") + ":" + path("unused"));
  EXPECT_EQ(Portable::backend::readRegistryValue(testKey, "Greeting", true), "hello registry");
  EXPECT_EQ(Portable::backend::readRegistryValue(testKey, "Greeting", false), "hello machine");
}

}  // namespace
