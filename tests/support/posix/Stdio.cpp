/*
 * Swaps the descriptors beneath stdout and stdin, so that output and input that bypass the C
 * streams are redirected too. Both classes keep a duplicate of the original descriptor and put it
 * back.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/Stdio.h"
#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

StdoutCapture::StdoutCapture() {
  // Otherwise text buffered earlier would end up in the capture.
  std::fflush(stdout);
  std::string pattern = (std::filesystem::temp_directory_path() / "orvan-stdout-XXXXXX").string();
  // mkstemp writes the chosen name over the X characters, so pattern is the real path afterwards.
  const int file = ::mkstemp(&pattern[0]);
  EXPECT_GE(file, 0);
  filePath = pattern;
  savedDescriptor = ::dup(STDOUT_FILENO);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
}

std::string StdoutCapture::finish() {
  // Makes the destructor harmless after an explicit finish; a second call returns an empty string.
  if (savedDescriptor < 0) return std::string();
  std::fflush(stdout);
  ::dup2(savedDescriptor, STDOUT_FILENO);
  ::close(savedDescriptor);
  savedDescriptor = -1;
  std::string text = readTextFile(filePath);
  ::unlink(filePath.c_str());
  return text;
}

StdoutCapture::~StdoutCapture() { finish(); }

StdinFeed::StdinFeed(const std::string& text) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  // The test texts are short; a pipe holds far more without a reader.
  EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  savedDescriptor = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  // An end of input met earlier sticks to the stream and would hide the new text.
  std::clearerr(stdin);
}

StdinFeed::~StdinFeed() {
  ::dup2(savedDescriptor, STDIN_FILENO);
  ::close(savedDescriptor);
  std::clearerr(stdin);
}

}  // namespace Testing
}  // namespace Orvan
