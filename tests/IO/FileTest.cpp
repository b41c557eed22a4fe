/*
 * Pins down what the abstract file does by itself: each operation, tried on a subclass that adds
 * nothing else, must throw ExceptionFile with the message "invalid operation" and the qualified
 * name of the function. The second test overrides the openFile that takes a path and shows that
 * opening with a mode alone goes through it with the stored path.
 */
#include <orvan/IO/File.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Orvan::ExceptionFile;
using Orvan::Core::File;
using Orvan::Core::FileStreamMode;

/// The least a file must add to the abstract one.
class BareFile : public File {
 public:
  using File::File;
  bool isRegularFile() const override { return false; }
  bool isOpen() const override { return false; }
};

TEST(File, EveryOperationOfTheAbstractFileIsInvalid) {
  BareFile file("some/path");
  char byte = 0;
  std::string line;
  const struct {
    const char* function;
    std::function<void()> call;
  } cases[] = {
      {"Orvan::Core::File::read", [&] { file.read(&byte, 1); }},
      {"Orvan::Core::File::eof", [&] { file.eof(); }},
      {"Orvan::Core::File::openFile", [&] { file.openFile("x", FileStreamMode::Read); }},
      {"Orvan::Core::File::openFile", [&] { file.openFile(FileStreamMode::Write); }},
      {"Orvan::Core::File::close", [&] { file.close(); }},
      {"Orvan::Core::File::getLine", [&] { file.getLine(line, false); }},
      {"Orvan::Core::File::tell", [&] { file.tell(); }},
      {"Orvan::Core::File::seek", [&] { file.seek(0, 0); }},
      {"Orvan::Core::File::flush", [&] { file.flush(); }},
      {"Orvan::Core::File::write", [&] { file.write(&byte, 1); }},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Records the failure and lets the loop go on to the remaining rows.
      ADD_FAILURE() << c.function << " did not throw";
    } catch (const ExceptionFile& e) {
      EXPECT_EQ(e.getMessage(), "invalid operation") << c.function;
      EXPECT_EQ(e.getFunction(), c.function);
    }
  }
}

TEST(File, OpeningWithAModeOnlyUsesTheStoredPath) {
  class RecordingFile : public BareFile {
   public:
    using BareFile::BareFile;
    using File::openFile;
    // Overriding this overload hides the other openFile, so the using-declaration above is what
    // lets a call with a mode alone compile.
    void openFile(const std::string& path_, FileStreamMode mode) override {
      openedPath = path_;
      openedMode = mode;
    }
    std::string openedPath;
    // Starts as Read so that Append can only come from the call under test.
    FileStreamMode openedMode = FileStreamMode::Read;
  };
  RecordingFile file("stored/name.txt");
  file.openFile(FileStreamMode::Append);
  EXPECT_EQ(file.openedPath, "stored/name.txt");
  EXPECT_EQ(file.openedMode, FileStreamMode::Append);

  file.openFile("other.txt", FileStreamMode::Write);
  EXPECT_EQ(file.getPath(), "stored/name.txt");
}

}  // namespace
