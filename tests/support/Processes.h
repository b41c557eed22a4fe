// Child processes that a test starts, reads from, and ends by force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvan {
namespace Testing {

/// A child process that runs `program` with `arguments`, its standard input
/// and output connected to pipes of this process (its standard error is this
/// process's). The child sees the environment of this process.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  /// Ends the child by force if it still runs, and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Whether the child could be started.
  bool isStarted() const { return started; }
  /// The system's id of the child.
  std::uint64_t id() const { return processId; }
  /// The next line that the child writes, without its line break; empty once
  /// its output has ended.
  std::string readLine();
  /// Writes `line` and a line break to the child's standard input.
  void writeLine(const std::string& line);
  /// Ends the child at once (SIGKILL, TerminateProcess) and waits until the
  /// system has collected it, so that its id names no process any more.
  void kill();

 private:
  bool started = false;
  bool collected = false;
  std::uint64_t processId = 0;
  std::intptr_t process = -1;  // the Windows process handle
  std::intptr_t input = -1;    // our ends of the pipes
  std::intptr_t output = -1;
};

/// The folder of the running test program (the system's form of the path).
std::string programDirectory();

/// Makes a symbolic link at `link` that points to `target`; false when the
/// system refuses or makes none (Windows without the right to make links,
/// Wine).
bool makeSymbolicLink(const std::string& target, const std::string& link, bool toFolder);

}  // namespace Testing
}  // namespace Orvan
