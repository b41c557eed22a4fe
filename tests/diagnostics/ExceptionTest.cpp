#include <orvan/diagnostics/Exception.h>
#include <orvan/IO/RegularFile.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;

TEST(Exception, EveryClassNamesItselfWhateverItIsCaughtAs) {
  struct Case {
    const char* expectedType;
    void (*raise)();
  };
  const Case cases[] = {
      {"Exception", [] { ORVAN_THROW(Exception, "m", "f"); }},
      {"ExceptionCore", [] { ORVAN_THROW(ExceptionCore, "m", "f"); }},
      {"ExceptionSystem", [] { ORVAN_THROW(ExceptionSystem, "m", "f"); }},
      {"ExceptionConnectionClosed", [] { ORVAN_THROW(ExceptionConnectionClosed, "m", "f"); }},
      {"ExceptionFile", [] { ORVAN_THROW(ExceptionFile, "m", "f"); }},
      {"ExceptionXml", [] { ORVAN_THROW(ExceptionXml, "m", "f"); }},
      {"ExceptionShouldNotHappen", [] { ORVAN_THROW(ExceptionShouldNotHappen, "m", "f"); }},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      FAIL() << "nothing thrown for " << c.expectedType;
    } catch (const Exception& caught) {
      EXPECT_EQ(caught.getType(), c.expectedType);
      EXPECT_EQ(caught.getMessage(), "m");
    }
  }
}

TEST(Exception, DerivedClassesFollowTheHierarchy) {
  EXPECT_THROW(ORVAN_THROW(ExceptionConnectionClosed, "x", "f"), ExceptionSystem);
  EXPECT_THROW(ORVAN_THROW(ExceptionFile, "x", "f"), ExceptionCore);
  EXPECT_THROW(ORVAN_THROW(ExceptionXml, "x", "f"), ExceptionCore);
  try {
    ORVAN_THROW(ExceptionShouldNotHappen, "Should not happen", "f");
  } catch (const ExceptionCore&) {
    FAIL() << "ExceptionShouldNotHappen is not an ExceptionCore";
  } catch (const Exception& e) {
    EXPECT_EQ(e.getType(), "ExceptionShouldNotHappen");
  }
}

TEST(Exception, ThrowSiteCarriesFunctionFileAndLine) {
  int expectedLine = 0;
  try {
    // One line: for a call that spans lines, gcc reports its first line and
    // clang its last.
    expectedLine = __LINE__ + 1;
    ORVAN_THROW(ExceptionSystem, "creating %s", "Orvan::Core::Portable::createDirectory", "a/b");
    FAIL() << "ORVAN_THROW threw nothing";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "creating a/b");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::Portable::createDirectory");
    EXPECT_EQ(e.getFile(), __FILE__);
    EXPECT_EQ(e.getLine(), expectedLine);
  }
}

// The library is built with its source paths relative to the source tree, so
// that its messages never carry the folders of the machine that built it.
TEST(Exception, TheLibrarysOwnThrowsNameTheirFileRelativeToTheSourceTree) {
  Core::RegularFile file("no such folder/no such file.txt");
  try {
    file.openFile(Core::FileStreamMode::Read);
    FAIL() << "opening a missing file threw nothing";
  } catch (const ExceptionFile& e) {
    EXPECT_EQ(e.getFile(), "src/IO/RegularFile.cpp");
  }
}

// The relative paths are the library's own build setting: a host's throw keeps
// the file name its compiler gives, here the absolute path of this source.
TEST(Exception, AHostsThrowKeepsItsCompilersFileName) {
  const std::optional<std::string> sourceDir = Testing::getEnvironment("ORVAN_SOURCE_DIR");
  ASSERT_TRUE(sourceDir.has_value());
  try {
    ORVAN_THROW(ExceptionCore, "m", "f");
    FAIL() << "ORVAN_THROW threw nothing";
  } catch (const Exception& e) {
    EXPECT_EQ(e.getFile(), *sourceDir + "/tests/diagnostics/ExceptionTest.cpp");
  }
}

TEST(Exception, FormatIsAlwaysInterpreted) {
  ExceptionCore e("100%% done", "f", "file.cpp", 1);
  EXPECT_EQ(e.getMessage(), "100% done");
}

TEST(Exception, LongMessageKeepsItsFirst4095Bytes) {
  const std::string text(5000, 'x');
  ExceptionCore e("%s", "f", "file.cpp", 1, text.c_str());
  EXPECT_EQ(e.getMessage(), std::string(4095, 'x'));
}

TEST(Exception, FullMessageNamesClassFunctionFileAndLine) {
  ExceptionCore e("M", "F", "P", 12);
  EXPECT_EQ(e.getFullMessage(),
            "M. (<ExceptionCore> error in function <F>, in file <P>, at line 12)\n");
  Exception empty("F", "P", 3);
  EXPECT_EQ(empty.getFullMessage(),
            ". (<Exception> error in function <F>, in file <P>, at line 3)\n");
}

TEST(Exception, CopyKeepsAllFiveFields) {
  ExceptionFile original("open %s", "Orvan::Core::RegularFile::openFile", "RegularFile.cpp", 42,
                         "x");
  Exception copy = original;  // sliced to the root class, as a rethrow by value would
  EXPECT_EQ(copy.getType(), "ExceptionFile");
  EXPECT_EQ(copy.getFunction(), original.getFunction());
  EXPECT_EQ(copy.getFile(), original.getFile());
  EXPECT_EQ(copy.getLine(), 42);
  EXPECT_EQ(copy.getMessage(), "open x");
}

}  // namespace
