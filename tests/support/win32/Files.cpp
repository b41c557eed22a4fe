#include "support/win32/Text.h"

#include "support/Files.h"

namespace Orvan {
namespace Testing {

using win32::wide;

HeldFile::HeldFile(const std::string& path)
    : handle(reinterpret_cast<std::intptr_t>(CreateFileW(wide(path).c_str(), GENERIC_READ, 0,
                                                         nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr))) {}

HeldFile::~HeldFile() {
  if (isHeld()) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool HeldFile::isHeld() const { return reinterpret_cast<HANDLE>(handle) != INVALID_HANDLE_VALUE; }

// Files grow as long as the disk has room: no limit per process.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() {}

// Ownership is not what makes a shared folder safe on Windows.
bool giveToAnotherUser(const std::string&) { return false; }

// Windows has no FIFOs in its file system.
bool makeFifo(const std::string&) { return false; }

void writeIntoFifoForever(const std::string&) {}

bool makeDeepTree(const std::string& folder, int levels) {
  // Prefixed, so that the system takes paths past its usual limit; the prefix
  // wants backslashes only.
  std::wstring path = L"\\\\?\\" + wide(folder);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  for (int level = 0; level < levels; ++level) {
    path += L"\\d";
    if (!CreateDirectoryW(path.c_str(), nullptr)) return false;
  }
  const HANDLE file = CreateFileW((path + L"\\deepest.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Handles have no per-process limit to lower.
OpenFileLimit::OpenFileLimit(std::uint64_t) {}

OpenFileLimit::~OpenFileLimit() {}

}  // namespace Testing
}  // namespace Orvan
