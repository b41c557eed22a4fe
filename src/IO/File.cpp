/*
 * Gives the stream operations a default that throws ExceptionFile with the operation's own name,
 * so a derived class replaces those it supports. The open and close hooks do nothing instead, so
 * overriding them is optional.
 */
#include <orvan/IO/File.h>

#include <orvan/diagnostics/Exception.h>

namespace Orvan {
namespace Core {

File::File(const std::string& path_) : path(path_) {}

// Does not call close(): the derived part is already gone here, so the throwing version below
// would run.
File::~File() = default;

std::uint32_t File::read(void*, std::uint32_t) {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::read");
}

bool File::eof() { ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::eof"); }

void File::onOpen() {}

void File::onClose() {}

void File::openFile(const std::string&, FileStreamMode) {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::openFile");
}

// Opens the stored path through the two-argument form, which throws here unless overridden.
void File::openFile(FileStreamMode mode) { openFile(path, mode); }

int File::close() { ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::close"); }

int File::getLine(std::string&, bool) {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::getLine");
}

std::int32_t File::tell() {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::tell");
}

int File::seek(std::int32_t, int) {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::seek");
}

int File::flush() { ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::flush"); }

std::uint32_t File::write(const void*, std::uint32_t) {
  ORVAN_THROW(ExceptionFile, "invalid operation", "Orvan::Core::File::write");
}

}  // namespace Core
}  // namespace Orvan
