#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "support/Files.h"

namespace Orvan {
namespace Testing {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
  return result;
}

}  // namespace

HeldFile::HeldFile(const std::string& path)
    : handle(reinterpret_cast<std::intptr_t>(CreateFileW(wide(path).c_str(), GENERIC_READ, 0,
                                                         nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr))) {}

HeldFile::~HeldFile() {
  if (isHeld()) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool HeldFile::isHeld() const { return reinterpret_cast<HANDLE>(handle) != INVALID_HANDLE_VALUE; }

// Ownership is not what makes a shared folder safe on Windows.
bool giveToAnotherUser(const std::string&) { return false; }

}  // namespace Testing
}  // namespace Orvan
