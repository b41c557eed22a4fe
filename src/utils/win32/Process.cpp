#include <orvan/utils/Process.h>

#include <bitset>
#include <cstdlib>
#include <vector>

#include "Win32.h"
#include "utils/ProcessBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// The file name of `module`; empty when the system does not answer.
std::string moduleFileName(HMODULE module) {
  // 2048 characters hold nearly every path; a longer one is read again with
  // more room rather than returned cut.
  std::vector<wchar_t> buffer(2048);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) return std::string();
    if (length < size) return win32::narrow(buffer.data(), static_cast<int>(length));
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

/// Text of a call that reports the size it needs (terminator included) when its
/// buffer is too small, and the length it wrote (without) otherwise.
template <class Call>
std::string sizedText(Call call) {
  std::vector<wchar_t> buffer(static_cast<std::size_t>(call(0, nullptr)) + 1);
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return std::string();
    if (length < buffer.size()) return win32::narrow(buffer.data(), static_cast<int>(length));
    buffer.resize(static_cast<std::size_t>(length) + 1);  // grew between the two calls
  }
}

}  // namespace

namespace backend {

std::string modulePath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&modulePath), &module))
    module = GetModuleHandleW(nullptr);
  return module ? moduleFileName(module) : std::string();
}

std::string currentDirectory() {
  return sizedText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

std::string tempPath() {
  return sizedText([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); });
}

std::string userName() {
  wchar_t buffer[257];  // the longest user name is 256 characters
  DWORD size = 257;
  if (!GetUserNameW(buffer, &size)) return std::string();
  return win32::narrow(buffer);
}

void pause(unsigned int milliseconds) { Sleep(milliseconds); }

bool environmentVariable(const std::string& name, std::string& value) {
  // msvcrt's own copy of the environment, in UTF-16, which _wputenv_s changes.
  const wchar_t* text = _wgetenv(win32::widen(name).c_str());
  if (!text) return false;
  value = win32::narrow(text);
  return true;
}

std::string defaultDataFolder() { return currentDirectory(); }

unsigned int countProcessors() {
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return 0;
  return static_cast<unsigned int>(
      std::bitset<64>(static_cast<unsigned long long>(systemMask)).count());
}

std::uint64_t processId() { return GetCurrentProcessId(); }

ProcessLife processLife(std::uint64_t id, std::uint64_t& startTime) {
  if (id > 0xFFFFFFFFu) return ProcessLife::Ended;
  win32::Handle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id)));
  if (!process.isOpen())
    // No such process; any other refusal (access denied) hides a live one.
    return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessLife::Ended : ProcessLife::Unknown;
  DWORD code = 0;
  if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return ProcessLife::Ended;
  FILETIME creation, exit, kernel, user;
  if (!GetProcessTimes(process.get(), &creation, &exit, &kernel, &user))
    return ProcessLife::Unknown;
  startTime = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
  return ProcessLife::Running;
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
