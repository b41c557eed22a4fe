/*
 * Checks the reading of registry values at two levels: the backend, which takes a full key path
 * and answers with a result code, and readRegistry, which builds the key itself and throws an
 * exception with a message. Both systems share most expected values: on Windows they lie in the
 * real registry, elsewhere SetUp writes them to one file for the user and one for the machine.
 * readRegistry takes the product's name from the OrvanCore singleton, so a test has to set it
 * before the call unless it reads the company key.
 */
#include <orvan/utils/Registry.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"
#include "utils/RegistryBackend.h"

namespace {

namespace Portable = Orvan::Core::Portable;
using Orvan::Core::OrvanCore;
using Orvan::Core::Singleton;
using Orvan::Testing::onWindows;
using Portable::backend::RegistryResult;

const std::string testProduct = "OrvanRegistryTest";
// Built from testProduct, which must stay above it: variables at this level are initialized in the
// order in which they are written.
const std::string testKey = "SOFTWARE\\Orvan Software\\" + testProduct;

/// The values that the test suite's CTest fixture stores in the registry on
/// Windows; elsewhere each test writes them into the registry files that its
/// folder's XDG variables point at.
class RegistryTest : public Orvan::Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    // Nothing is written on Windows, so the values stored there have to agree with the texts
    // below; the same rows are expected on both systems.
    if (onWindows()) return;
    // The two files hold different greetings, so a read from the wrong hive shows up. `Number` is
    // in the user's file only, which the tests of failures rely on.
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

  void TearDown() override {
    // The product name set by a test lives in a singleton and not in the fixture, so the singleton
    // manager is taken down here, ahead of the base class's own clean-up.
    Singleton<Orvan::Core::SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();
  }

  void writeRegistryFile(const std::string& folder, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    Orvan::Testing::writeTextFile(folder + "/registry.reg", contents);
  }
};

/// The backend's value of `name` under `key`; empty when it answers anything
/// but Found.
std::string valueOf(const std::string& key, const std::string& name, bool currentUser) {
  std::string value;
  // Failure and an empty value look the same to the caller, so this suits only rows that expect
  // some text.
  if (Portable::backend::readRegistryValue(key, name, currentUser, value) != RegistryResult::Found)
    return "";
  return value;
}

/// The ExceptionCore message that readRegistry raises for `name` under the key
/// of `product`; empty when it raises nothing.
std::string failureOf(const std::string& product, const std::string& name, bool currentUser) {
  // The name stays set after the return. The false passed below makes readRegistry look under this
  // product's key instead of the company's.
  Singleton<OrvanCore>::getInstance()->productName = product;
  try {
    Portable::readRegistry(name, currentUser, false);
  } catch (const Orvan::Exception& error) {
    // EXPECT and not ASSERT, since a fatal check returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(error.getType(), "ExceptionCore");
    EXPECT_EQ(error.getFunction(), "Orvan::Core::Portable::readRegistry");
    return error.getMessage();
  }
  return "";
}

TEST_F(RegistryTest, ReadsStringValuesOfEitherHive) {
  // The second row differs from the stored key and name only in case, and the empty name in the
  // third asks for the key's default value.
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
    EXPECT_EQ(valueOf(test.key, test.name, test.currentUser), test.value)
        << test.key << " " << test.name << (test.currentUser ? " of the user" : " of the machine");
}

TEST_F(RegistryTest, TheBackendAnswersWhereItStoppedAndReadRegistryWordsIt) {
  // Each result belongs to one step: opening the key, asking for the value's size, checking its
  // type. The user's `Number` exists but is no string, so it gets as far as WrongType; the
  // machine's key has no such value and stops at SizeFailed.
  const struct {
    bool currentUser;
    std::string product, name;
    RegistryResult result;
    std::string message;
  } cases[] = {
      {true, testProduct, "Number", RegistryResult::WrongType, "invalid key value type"},
      {true, testProduct, "Absent", RegistryResult::SizeFailed, "unable to get the key value size"},
      {false, testProduct, "Number", RegistryResult::SizeFailed,
       "unable to get the key value size"},
      {true, testProduct + "Missing", "Greeting", RegistryResult::OpenFailed,
       "unable to open the key"},
      {false, testProduct + "Missing", "Greeting", RegistryResult::OpenFailed,
       "unable to open the key"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.product << " " << test.name);
    std::string value = "untouched";
    // The backend gets the whole key, while failureOf sets only the product and leaves the rest to
    // readRegistry. Both must arrive at the same key for a row to hold.
    EXPECT_EQ(Portable::backend::readRegistryValue("SOFTWARE\\Orvan Software\\" + test.product,
                                                   test.name, test.currentUser, value),
              test.result);
    EXPECT_EQ(failureOf(test.product, test.name, test.currentUser), test.message);
  }
}

TEST_F(RegistryTest, WithoutProductKeyReadsTheCompanyKey) {
  // The last argument leaves the product out of the key, so no product name is set here. The value
  // lies directly under `Orvan Software`.
  EXPECT_EQ(Portable::readRegistry("OrvanRegistryTestTopLevel", true, true), "top level");
}

TEST_F(RegistryTest, ProductKeyIsNamedByTheCoreModule) {
  Singleton<OrvanCore>::getInstance()->productName = testProduct;
  EXPECT_EQ(Portable::readRegistry("Greeting", true, false), "hello registry");
  EXPECT_EQ(Portable::readRegistry("Greeting", false, false), "hello machine");
}

TEST_F(RegistryTest, MissingRegistryFileMeansMissingKey_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  // SetUp has already written both files, so the variables are pointed at a folder that is not
  // created; the lookup then finds no file and reports it like a key that does not exist.
  overrideEnvironment("XDG_CONFIG_HOME", path("elsewhere"));
  overrideEnvironment("XDG_CONFIG_DIRS", path("elsewhere"));
  EXPECT_EQ(failureOf(testProduct, "Greeting", true), "unable to open the key");
  EXPECT_EQ(failureOf(testProduct, "Greeting", false), "unable to open the key");
}

TEST_F(RegistryTest, RegistryFilesFollowTheXdgDefaults_Posix) {
  if (onWindows()) GTEST_SKIP() << "Windows has a registry, not files";
  // The user's file under HOME/.config when XDG_CONFIG_HOME is unset; the
  // machine's under the first of the XDG_CONFIG_DIRS folders.
  std::filesystem::create_directories(std::filesystem::u8path(path("home")));
  // Moving the whole folder puts the user's file at `home/.config/orvan/registry.reg`. `home` has
  // to exist before the rename, which creates only the last part of the new path.
  std::filesystem::rename(std::filesystem::u8path(path("xdg-config")),
                          std::filesystem::u8path(path("home/.config")));
  overrideEnvironment("HOME", path("home"));
  // HOME comes into play only without XDG_CONFIG_HOME, so the value that pointed at the old place
  // has to be removed.
  overrideEnvironment("XDG_CONFIG_HOME", std::nullopt);
  // Two folders joined by a colon: the machine's file lies in the first, and the second does not
  // exist. Taking the whole text for one path would find nothing.
  overrideEnvironment("XDG_CONFIG_DIRS", path("xdg-config-dirs") + ":" + path("unused"));
  EXPECT_EQ(valueOf(testKey, "Greeting", true), "hello registry");
  EXPECT_EQ(valueOf(testKey, "Greeting", false), "hello machine");
}

}  // namespace
