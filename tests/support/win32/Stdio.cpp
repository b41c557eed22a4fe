/*
 * Redirects the standard streams at descriptor level for the lifetime of an object: stdout into a
 * temporary file, stdin from a pipe filled in advance. Both duplicate the original descriptor
 * first and put it back afterwards.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "support/Stdio.h"
#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

StdoutCapture::StdoutCapture() {
  // Text buffered earlier belongs to the real stdout and must leave before the switch.
  std::fflush(stdout);
  std::random_device device;
  filePath = (std::filesystem::temp_directory_path() /
              ("orvan-stdout-" + std::to_string(device()) + std::to_string(device())))
                 .u8string();
  const int file =
      _open(filePath.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  EXPECT_GE(file, 0);
  savedDescriptor = _dup(_fileno(stdout));
  _dup2(file, _fileno(stdout));
  _close(file);
}

std::string StdoutCapture::finish() {
  if (savedDescriptor < 0) return std::string();
  std::fflush(stdout);
  _dup2(savedDescriptor, _fileno(stdout));
  _close(savedDescriptor);
  // Marks the capture as finished, so the destructor's call after an explicit finish does nothing.
  savedDescriptor = -1;
  std::string text = readTextFile(filePath);
  std::remove(filePath.c_str());
  return text;
}

StdoutCapture::~StdoutCapture() { finish(); }

StdinFeed::StdinFeed(const std::string& text) {
  int ends[2];
  EXPECT_EQ(_pipe(ends, 65536, _O_BINARY), 0);
  // Nobody reads the pipe yet, so the text must fit its buffer or this write would block.
  EXPECT_EQ(_write(ends[1], text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  // With the write end closed, the reader meets the end of input after the text.
  _close(ends[1]);
  savedDescriptor = _dup(_fileno(stdin));
  _dup2(ends[0], _fileno(stdin));
  _close(ends[0]);
  std::clearerr(stdin);
}

StdinFeed::~StdinFeed() {
  _dup2(savedDescriptor, _fileno(stdin));
  _close(savedDescriptor);
  std::clearerr(stdin);
}

}  // namespace Testing
}  // namespace Orvan
