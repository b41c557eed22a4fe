/*
 * Runs the file class against real files in a temporary folder: line reading, the three open
 * modes, seeking, formatted output, errors and hooks. Line tests write the contents with a helper,
 * open the file for reading and collect what getLine returns until it answers -1; the lengths are
 * chosen to put line ends, carriage returns and NUL bytes on the borders of the pieces and buffers
 * being read. Error tests go through one checker that compares the exception's message and
 * function name exactly. A file must be opened before use, and reopening closes the stream it had.
 */
#include <orvan/IO/RegularFile.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Filesystem.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using Orvan::ExceptionFile;
using Orvan::Core::FileStreamMode;
using Orvan::Core::RegularFile;
using Orvan::Testing::readTextFile;
using Orvan::Testing::writeTextFile;

class RegularFileTest : public Orvan::Testing::TemporaryFolderTest {
 protected:
  /// Every line of `contents` as `getLine` returns it, until it answers -1.
  std::vector<std::string> linesOf(const std::string& contents, bool trim) {
    const std::string name = path("lines.txt");
    writeTextFile(name, contents);
    RegularFile file(name);
    file.openFile(FileStreamMode::Read);
    std::vector<std::string> lines;
    std::string line;
    // An empty line answers 0 and is kept, since -1 alone marks the end of the file.
    for (int length; (length = file.getLine(line, trim)) != -1;) {
      EXPECT_EQ(static_cast<std::size_t>(length), line.size());
      lines.push_back(line);
      if (lines.size() > 100) break;  // a reader that never ends
    }
    EXPECT_EQ(line, "") << "the call that answers -1 leaves the line empty";
    return lines;
  }

  void expectFileError(const std::function<void()>& call, const std::string& message,
                       const std::string& function) {
    try {
      // Only ExceptionFile is caught, so an exception of another type leaves the helper and fails
      // the running test.
      call();
      ADD_FAILURE() << function << " did not throw \"" << message << "\"";
    } catch (const ExceptionFile& e) {
      EXPECT_EQ(e.getMessage(), message);
      EXPECT_EQ(e.getFunction(), function);
    }
  }
};

TEST_F(RegularFileTest, GetLineSplitsAtLineFeedsAndCarriageReturnLineFeeds) {
  using Lines = std::vector<std::string>;
  // With a carriage return added, 1022 bytes become 1023, so the return is the last byte of a
  // piece and the line feed comes with the next one.
  const std::string x1022(1022, 'x');
  const std::string x1023(1023, 'x');
  const std::string x1024(1024, 'x');
  // 65535 bytes and one carriage return make 65536, which is 64 KiB, so the line feed is the first
  // byte of the second buffer.
  const std::string x65535(64 * 1024 - 1, 'x');
  const std::string longLine(3 * 1024 + 5, 'L');
  const struct {
    const char* why;
    std::string contents;
    Lines expected;
  } cases[] = {
      {"empty file", "", {}},
      {"empty line", "\n", {""}},
      {"last line without line end", "a\nbc", {"a", "bc"}},
      {"CRLF", "x\r\ny\r\n", {"x", "y"}},
      {"lone CR inside a line", "a\rb\n", {"a\rb"}},
      {"lone CR at the end of the file", "a\r", {"a\r"}},
      {"only the CR before LF is a line end", "a\r\r\n", {"a\r"}},
      {"NUL bytes are part of the line",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b", 3), std::string(1, '\0')}},
      {"1023 bytes fill one piece", x1023 + "\nnext", {x1023, "next"}},
      {"1024 bytes span two pieces", x1024 + "\n", {x1024}},
      {"line of three buffers", longLine + "\nshort\n", {longLine, "short"}},
      {"CR ends a piece, LF starts the next", x1022 + "\r\nnext\n", {x1022, "next"}},
      {"CR ends a piece, text follows", x1022 + "\rz\n", {x1022 + "\rz"}},
      {"CRLF after a full piece", x1023 + "\r\n", {x1023}},
      {"NUL at a piece boundary",
       x1022 + std::string(1, '\0') + "tail\n",
       {x1022 + std::string(1, '\0') + "tail"}},
      // A file opened for reading is read 64 KiB at a time.
      {"CR ends a stream buffer, LF starts the next", x65535 + "\r\nnext\n", {x65535, "next"}},
      {"CR ends a stream buffer, text follows", x65535 + "\rz\n", {x65535 + "\rz"}},
      {"NUL ends a stream buffer",
       x65535 + std::string(1, '\0') + "\n",
       {x65535 + std::string(1, '\0')}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.contents, false), c.expected) << c.why;
}

TEST_F(RegularFileTest, GetLineReadsLinesOfEveryLengthAcrossManyStreamBuffers) {
  // Lines of 0 to 9000 bytes, 400 KB in all, so that line ends, "\r\n" pairs,
  // NUL bytes and piece ends fall at many places of the stream buffers.
  std::vector<std::string> expected;
  std::string contents;
  for (int i = 0; i < 90; ++i) {
    // The step of 733 scatters the lengths: i = 12 gives 8796, and i = 13 gives 9529 - 9001 = 528.
    // Ninety lines stay below the limit of 100 at which linesOf gives up.
    std::string line(static_cast<std::size_t>(i * 733 % 9001), static_cast<char>('a' + i % 26));
    // Odd lines get a NUL and even ones a lone carriage return. The middle is never the last byte
    // (length 4 gives index 2), where a carriage return would be taken as part of the line end.
    if (line.size() > 3) line[line.size() / 2] = (i % 2 != 0) ? '\0' : '\r';
    contents += line + ((i % 3 != 0) ? "\r\n" : "\n");
    expected.push_back(line);
  }
  EXPECT_EQ(linesOf(contents, false), expected);
}

TEST_F(RegularFileTest, GetLineConsumesNothingBeyondTheLineEnd) {
  const std::string name = path("mixed.txt");
  const std::string longLine(2500, 'L');
  writeTextFile(name, "first\r\nsecond\n" + longLine + "\nrest");
  RegularFile file(name);
  file.openFile(FileStreamMode::Read);
  std::string line;
  char byte = 0;

  ASSERT_EQ(file.getLine(line, false), 5);
  // The answer counts 5 characters, but 7 bytes are consumed, as "\r\n" belongs to neither the
  // line nor the count.
  EXPECT_EQ(file.tell(), 7);
  ASSERT_EQ(file.read(&byte, 1), 1u);
  EXPECT_EQ(byte, 's') << "read goes on right behind the line end";
  ASSERT_EQ(file.getLine(line, false), 5);
  EXPECT_EQ(line, "econd");
  ASSERT_EQ(file.getLine(line, false), 2500);
  // 7 bytes for "first\r\n", 7 for "second\n", and 2500 plus a line feed give 2515.
  EXPECT_EQ(file.tell(), 7 + 7 + 2501);
  char rest[8] = {};
  // Eight bytes are asked for and four are left, so this read runs into the end of the file; the
  // seek below has to make reading possible again.
  EXPECT_EQ(file.read(rest, sizeof rest), 4u);
  EXPECT_EQ(std::string(rest, 4), "rest");

  ASSERT_EQ(file.seek(7, 0), 0);
  ASSERT_EQ(file.getLine(line, false), 6);
  EXPECT_EQ(line, "second") << "a seek between two lines";
}

TEST_F(RegularFileTest, GetLineTrimsBlanksWhenAsked) {
  // The first line trims down to nothing but still counts as a line, and the blank inside "a b"
  // stays.
  EXPECT_EQ(linesOf(" \t \nx\n  a b\t\r\n", true), (std::vector<std::string>{"", "x", "a b"}));
}

TEST_F(RegularFileTest, WriteTruncatesAppendAddsAndReadReturnsTheBytes) {
  const std::string name = path("data.bin");
  RegularFile file(name);
  EXPECT_FALSE(file.isOpen());

  file.openFile(FileStreamMode::Write);
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.write("old content", 11), 11u);
  file.openFile(FileStreamMode::Write);  // reopening closes (and flushes) first
  // Two bytes replace eleven; without truncation "d content" would follow them.
  EXPECT_EQ(file.write("ab", 2), 2u);
  file.openFile(FileStreamMode::Append);
  EXPECT_EQ(file.write("c\r\n", 3), 3u);
  EXPECT_EQ(file.close(), 0);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(readTextFile(name), "abc\r\n") << "no line-end translation";

  file.openFile(FileStreamMode::Read);
  char buffer[16] = {};
  EXPECT_EQ(file.read(buffer, 2), 2u);
  // Two of five bytes are read, so the end is not reached yet. The next read asks for 14, gets the
  // remaining 3, and that short read is what sets the end.
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.read(buffer + 2, sizeof buffer - 2), 3u);
  EXPECT_EQ(std::string(buffer, 5), "abc\r\n");
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.read(buffer, 1), 0u);
}

TEST_F(RegularFileTest, SeekAndTellMoveThroughTheFile) {
  const std::string name = path("seek.txt");
  writeTextFile(name, "0123456789");
  RegularFile file(name);
  file.openFile(FileStreamMode::Read);
  EXPECT_EQ(file.seek(4, 0), 0);
  EXPECT_EQ(file.tell(), 4);
  // Origins 0, 1 and 2 count from the start, the current position and the end: 4 + 2 = 6 here, and
  // 10 - 1 = 9 below.
  EXPECT_EQ(file.seek(2, 1), 0);
  char c = 0;
  EXPECT_EQ(file.read(&c, 1), 1u);
  EXPECT_EQ(c, '6');
  EXPECT_EQ(file.seek(-1, 2), 0);
  EXPECT_EQ(file.tell(), 9);
  EXPECT_NE(file.seek(0, 7), 0) << "unknown origin";
}

TEST_F(RegularFileTest, TellAnswersMinusOneBeyond32Bits_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "the C runtime's positions are 32-bit there";
  RegularFile file(path("sparse.bin"));
  file.openFile(FileStreamMode::Write);
  ASSERT_EQ(file.seek(INT32_MAX, 0), 0);
  EXPECT_EQ(file.tell(), INT32_MAX);
  // 2147483647 + 16 = 2147483663 no longer fits in 32 signed bits. The seek itself succeeds; tell
  // alone reports the overflow.
  ASSERT_EQ(file.seek(16, 1), 0);
  EXPECT_EQ(file.tell(), -1);
}

TEST_F(RegularFileTest, WriteFormattedPrintsIntoTheStream) {
  const std::string name = path("formatted.txt");
  RegularFile file(name);
  file.openFile(FileStreamMode::Write);
  EXPECT_EQ(file.writeFormatted("%s %s", "a", "b"), 3u);
  file.openFile(FileStreamMode::Append);
  // The count is of characters after formatting: "|007|z" is 6.
  EXPECT_EQ(file.writeFormatted("|%03d|%s", 7, "z"), 6u);
  // Closing flushes the buffered text, which the check below reads back from disk.
  file.close();
  EXPECT_EQ(readTextFile(name), "a b|007|z");
}

TEST_F(RegularFileTest, OperationsOutsideTheirModeFail) {
  const std::string name = path("modes.txt");
  writeTextFile(name, "text\n");
  RegularFile reader(name);
  reader.openFile(FileStreamMode::Read);
  RegularFile writer(path("out.txt"));
  writer.openFile(FileStreamMode::Append);
  char byte = 0;
  std::string line;
  expectFileError([&] { reader.write("x", 1); }, "Invalid file mode",
                  "Orvan::Core::RegularFile::write");
  expectFileError([&] { writer.read(&byte, 1); }, "Invalid file mode",
                  "Orvan::Core::RegularFile::read");
  expectFileError([&] { writer.getLine(line, false); }, "Invalid file mode",
                  "Orvan::Core::RegularFile::getLine");
}

TEST_F(RegularFileTest, OperationsOnAClosedFileFail) {
  RegularFile file(path("never-opened.txt"));
  char byte = 0;
  std::string line;
  const struct {
    const char* function;
    std::function<void()> call;
  } cases[] = {
      {"Orvan::Core::RegularFile::read", [&] { file.read(&byte, 1); }},
      {"Orvan::Core::RegularFile::write", [&] { file.write(&byte, 1); }},
      {"Orvan::Core::RegularFile::getLine", [&] { file.getLine(line, true); }},
      {"Orvan::Core::RegularFile::eof", [&] { file.eof(); }},
      {"Orvan::Core::RegularFile::tell", [&] { file.tell(); }},
      {"Orvan::Core::RegularFile::seek", [&] { file.seek(0, 0); }},
      {"Orvan::Core::RegularFile::flush", [&] { file.flush(); }},
      {"Orvan::Core::RegularFile::writeFormatted", [&] { file.writeFormatted("%d", 1); }},
  };
  for (const auto& c : cases) expectFileError(c.call, "File is not oppened", c.function);
  EXPECT_EQ(file.close(), 0) << "closing a closed file does nothing";
}

TEST_F(RegularFileTest, UnknownModeChangesNothing) {
  const std::string name = path("kept.txt");
  writeTextFile(name, "kept\n");
  RegularFile file(name);
  file.openFile(FileStreamMode::Read);
  expectFileError([&] { file.openFile(static_cast<FileStreamMode>(3)); },
                  "Unknown file stream mode", "Orvan::Core::RegularFile::openFile");
  // The mode has to be checked before the current stream is closed; otherwise the file would be
  // shut here and the line below unreadable.
  ASSERT_TRUE(file.isOpen());
  std::string line;
  EXPECT_EQ(file.getLine(line, false), 4);
  EXPECT_EQ(line, "kept");
}

TEST_F(RegularFileTest, OpeningAMissingFileNamesThePathAndLeavesItClosed) {
  const std::string name = path("missing.txt");
  RegularFile file(name);
  expectFileError([&] { file.openFile(FileStreamMode::Read); }, "Invalid file path '" + name + "'",
                  "Orvan::Core::RegularFile::openFile");
  EXPECT_FALSE(file.isOpen());
}

TEST_F(RegularFileTest, AFolderIsRefusedInEveryModeLikeAPathThatCannotBeOpened) {
  const std::string name = path("folder");
  Orvan::Core::Portable::createDirectory(name);
  // On Linux the C library opens a folder for reading without complaint, so Read is the mode that
  // a failed open alone would not catch.
  for (const FileStreamMode mode :
       {FileStreamMode::Read, FileStreamMode::Write, FileStreamMode::Append}) {
    RegularFile file(name);
    expectFileError([&] { file.openFile(mode); }, "Invalid file path '" + name + "'",
                    "Orvan::Core::RegularFile::openFile");
    EXPECT_FALSE(file.isOpen());
  }
}

TEST_F(RegularFileTest, HooksRunAfterEachOpenAndAtEachClose) {
  class CountingFile : public RegularFile {
   public:
    using RegularFile::RegularFile;
    // Asking isOpen inside the hooks shows their place in the order: onOpen runs once the stream
    // is there, onClose while it is still open.
    void onOpen() override { events += isOpen() ? "O" : "o"; }
    void onClose() override { events += isOpen() ? "C" : "c"; }
    std::string events;
  };
  CountingFile file(path("hooks.txt"));
  file.openFile(FileStreamMode::Write);
  file.openFile(FileStreamMode::Append);  // closes the stream it replaces
  file.close();
  file.close();
  EXPECT_THROW(file.openFile(path("no/such/folder.txt"), FileStreamMode::Read), ExceptionFile);
  // O: after an open, C: closing an open stream, c: closing a closed file; no
  // hook for the open that got no stream.
  EXPECT_EQ(file.events, "OCOCc");
}

}  // namespace
