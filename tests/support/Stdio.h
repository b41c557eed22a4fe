// Redirection of the process's standard output and input, for tests of code
// that talks to a terminal.
#pragma once

#include <string>

namespace Orvan {
namespace Testing {

/// Sends standard output into a file of its own from construction until
/// `finish`, which restores it and returns what was written.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string finish();

 private:
  int savedDescriptor = -1;
  std::string filePath;
};

/// Replaces standard input with a pipe that holds `text` and then ends, so that
/// reads see the text followed by the end of input. The old input comes back
/// at destruction.
class StdinFeed {
 public:
  explicit StdinFeed(const std::string& text);
  ~StdinFeed();
  StdinFeed(const StdinFeed&) = delete;
  StdinFeed& operator=(const StdinFeed&) = delete;

 private:
  int savedDescriptor = -1;
};

}  // namespace Testing
}  // namespace Orvan
