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

}  // namespace Testing
}  // namespace Orvan
