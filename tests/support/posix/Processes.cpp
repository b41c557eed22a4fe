/*
 * Runs a child program over two pipes, one for each direction. The constructor spawns it and keeps
 * the writing end of its input and the reading end of its output, on which writeLine and readLine
 * block. kill ends the child and collects it, and the destructor does so if that has not happened
 * yet. When a pipe cannot be made, started stays false and no child exists.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/Processes.h"

extern char** environ;

namespace Orvan {
namespace Testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps the pipe ends out of the child, which would otherwise hold a writer to its
  // own input and never see that input end.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies that dup2 makes lack close-on-exec, so descriptors 0 and 1 survive into the
  // program.
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns the error number itself, so 0 means success.
  started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  // The child's ends are closed next: a writing end left open here would keep readLine from ever
  // meeting the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input = toChild[1];
  output = fromChild[0];
  processId = static_cast<std::uint64_t>(child);
}

ChildProcess::~ChildProcess() {
  if (started && !collected) kill();
  if (input >= 0) ::close(static_cast<int>(input));
  if (output >= 0) ::close(static_cast<int>(output));
}

std::string ChildProcess::readLine() {
  std::string line;
  char byte;
  for (;;) {
    // Reading single bytes takes nothing beyond the line break, so no rest has to be kept for the
    // next call.
    const ssize_t count = ::read(static_cast<int>(output), &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    // A last line without a break is still returned. An empty line and the end of output both give
    // an empty string.
    if (count <= 0 || byte == '\n') return line;
    line += byte;
  }
}

void ChildProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count =
        ::write(static_cast<int>(input), text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

void ChildProcess::kill() {
  // Once collected, the id may be given to an unrelated process, which a second signal would hit.
  if (!started || collected) return;
  ::kill(static_cast<pid_t>(processId), SIGKILL);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(processId), &status, 0) < 0 && errno == EINTR) {
  }
  collected = true;
}

std::string programDirectory() {
  char buffer[4096];
  // readlink adds no terminating null, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  const std::string path(buffer, static_cast<std::size_t>(length));
  // For example, /build/tests/run gives /build/tests.
  return path.substr(0, path.find_last_of('/'));
}

// POSIX links do not differ for files and folders, so the last argument is unused.
bool makeSymbolicLink(const std::string& target, const std::string& link, bool) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace Testing
}  // namespace Orvan
