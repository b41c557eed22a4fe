/*
 * Starts a child process with its standard input and output on pipes, so that a test can talk to
 * it line by line and end it. The constructor builds the pipes, the command line and the process;
 * readLine and writeLine then use our ends of the pipes, and kill or the destructor ends the
 * child. Two helpers locate the running program's folder and create symbolic links.
 */
#include "support/win32/Windows.h"

#include "support/Processes.h"
#include "support/win32/Text.h"

namespace Orvan {
namespace Testing {

using win32::utf8;
using win32::wide;

namespace {

/// One argument of a command line, quoted the way the C runtime splits it.
std::wstring quoted(const std::wstring& argument) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  // Backslashes are counted, not copied, until the next character shows whether they stand before
  // a quote. One backslash and a quote become 1 * 2 + 1 = 3 backslashes and the quote.
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    if (character == L'"') backslashes = backslashes * 2 + 1;
    result.append(backslashes, L'\\');
    backslashes = 0;
    result += character;
  }
  // Trailing backslashes are doubled, or the last one would escape the closing quote.
  result.append(backslashes * 2, L'\\');
  return result + L"\"";
}

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr, ourInput = nullptr, ourOutput = nullptr, childOutput = nullptr;
  if (!CreatePipe(&childInput, &ourInput, &inherited, 0)) return;
  if (!CreatePipe(&ourOutput, &childOutput, &inherited, 0)) {
    CloseHandle(childInput);
    CloseHandle(ourInput);
    return;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ourOutput, HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = quoted(wide(program));
  for (const std::string& argument : arguments) commandLine += L" " + quoted(wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION information{};
  // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
  // must be on for the child to receive its pipe ends.
  started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &information) != 0;
  // Our copies of the child's ends must go: while we held childOutput open, readLine would never
  // see the end of the output.
  CloseHandle(childInput);
  CloseHandle(childOutput);
  // Stored even when the start failed, so that the destructor closes them.
  input = reinterpret_cast<std::intptr_t>(ourInput);
  output = reinterpret_cast<std::intptr_t>(ourOutput);
  if (started) {
    CloseHandle(information.hThread);
    process = reinterpret_cast<std::intptr_t>(information.hProcess);
    processId = information.dwProcessId;
  }
}

ChildProcess::~ChildProcess() {
  if (started && !collected) kill();
  if (input != -1) CloseHandle(handleOf(input));
  if (output != -1) CloseHandle(handleOf(output));
}

std::string ChildProcess::readLine() {
  std::string line;
  char byte;
  DWORD count = 0;
  // One byte at a time, so nothing past the newline is taken from the next call. At the end of the
  // output the line holds whatever arrived before it, possibly nothing.
  while (ReadFile(handleOf(output), &byte, 1, &count, nullptr) && count == 1) {
    if (byte == '\n') break;
    if (byte != '\r') line += byte;
  }
  return line;
}

void ChildProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(handleOf(input), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ChildProcess::kill() {
  if (!started || collected) return;
  TerminateProcess(handleOf(process), 1);
  WaitForSingleObject(handleOf(process), INFINITE);
  // With the last handle closed the system forgets the process and its id.
  CloseHandle(handleOf(process));
  process = -1;
  collected = true;
}

std::string programDirectory() {
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], 32768);
  buffer.resize(length);
  const std::string path = utf8(buffer.c_str());
  return path.substr(0, path.find_last_of("\\/"));
}

bool makeSymbolicLink(const std::string& target, const std::string& link, bool toFolder) {
  if (!CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(),
                           toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0))
    return false;
  // Wine answers success and makes nothing: only a link that is there counts.
  const DWORD attributes = GetFileAttributesW(wide(link).c_str());
  // The attributes are those of the link itself, so a link whose target is absent counts too.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace Testing
}  // namespace Orvan
