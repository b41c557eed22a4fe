#include <orvan/IO/FileStreamMode.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/template/Serializer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

/// Files on a device that is always full (/dev/full): every write of the
/// stream's buffer fails, so a small file loses its bytes only when it closes.
class FileFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Testing::onWindows()) GTEST_SKIP() << "Windows has no device that is always full";
    Singleton<OrvanCore>::getInstance()->setConsole(&console);
  }
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }

  /// Settings as a module keeps them, written through a serializer.
  static void writeSettings(RegularFile& file) {
    Serializer settings(&file);
    settings << std::int32_t{3} << std::string("ThreadCount") << std::int32_t{8}
             << std::string("EnableDebugLog") << true;
  }

  Testing::CapturingConsole console;
};

TEST_F(FileFault, SettingsLostOnAFullDiskThrowWhenTheFileCloses_Posix) {
  RegularFile file("/dev/full");
  file.openFile(FileStreamMode::Write);
  ASSERT_NO_THROW(writeSettings(file)) << "the bytes only reach the stream's buffer";
  try {
    file.close();
    ADD_FAILURE() << "closing lost the settings without a word";
  } catch (const ExceptionFile& e) {
    EXPECT_EQ(e.getMessage(), "Error while closing file '/dev/full'");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::RegularFile::close");
  }
  EXPECT_FALSE(file.isOpen()) << "a failed close still closes";
  EXPECT_EQ(file.close(), 0) << "closing a closed file does nothing";
  EXPECT_TRUE(console.lines.empty());
}

TEST_F(FileFault, AnEarlierFailedFlushIsReportedAtClose_Posix) {
  // A write larger than the buffer fails at once and sets the error indicator;
  // the close after it has nothing left to write, yet bytes were lost.
  RegularFile file("/dev/full");
  file.openFile(FileStreamMode::Write);
  const std::string block(1 << 20, 'x');
  EXPECT_LT(file.write(block.data(), static_cast<std::uint32_t>(block.size())), block.size());
  EXPECT_THROW(file.close(), ExceptionFile);
  EXPECT_FALSE(file.isOpen());
}

TEST_F(FileFault, AFileDestroyedOpenLogsTheLostOutputInsteadOfThrowing_Posix) {
  {
    RegularFile file("/dev/full");
    file.openFile(FileStreamMode::Write);
    writeSettings(file);
  }  // the destructor closes it
  const std::vector<std::pair<int, std::string>> expected{
      {ERR, "Error while closing file '/dev/full'\n"}};
  EXPECT_EQ(console.lines, expected);
}

}  // namespace
