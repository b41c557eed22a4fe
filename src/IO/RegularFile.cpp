#include <orvan/IO/RegularFile.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/text/StringUtils.h>
#include <orvan/utils/Filesystem.h>

#include "utils/LineReading.h"

#include <climits>
#include <new>

namespace Orvan {
namespace Core {

namespace {

/// `getLine` reads through this buffer of the calling thread, one piece of at
/// most `lineBufferSize - 1` bytes at a time.
constexpr std::size_t lineBufferSize = 1024;

/// Buffer size of a stream opened for reading. The C runtimes start with 4 KiB,
/// one system call per 4 KiB of a file that is read through line by line.
constexpr std::size_t readBufferSize = 64 * 1024;

char* threadLineBuffer() {
  thread_local char buffer[lineBufferSize];
  return buffer;
}

const char* modeText(FileStreamMode mode) {
  switch (mode) {
    case FileStreamMode::Read:
      return "rb";
    case FileStreamMode::Write:
      return "wb";
    case FileStreamMode::Append:
      return "ab";
  }
  return nullptr;
}

}  // namespace

RegularFile::RegularFile(const std::string& path_) : File(path_) {}

RegularFile::~RegularFile() {
  // A destructor must not throw: a close that fails here is logged instead.
  try {
    close();
  } catch (const Exception& error) {
    Log::error("%s\n", error.getMessage().c_str());
  }
}

void RegularFile::requireOpen(const char* function) const {
  if (!stream) ORVAN_THROW(ExceptionFile, "File is not oppened", function);
}

void RegularFile::openFile(const std::string& filePath, FileStreamMode newMode) {
  const char* text = modeText(newMode);
  if (!text)
    ORVAN_THROW(ExceptionFile, "Unknown file stream mode", "Orvan::Core::RegularFile::openFile");
  if (stream) close();
  stream = Portable::fileOpen(filePath, text);
  if (!stream)
    ORVAN_THROW(ExceptionFile, "Invalid file path '%s'", "Orvan::Core::RegularFile::openFile",
                filePath.c_str());
  mode = newMode;
  openPath = filePath;
  if (newMode == FileStreamMode::Read) {
    // setvbuf must come before any other use of the stream. Without the memory,
    // or when setvbuf refuses, the stream keeps the C runtime's own buffer.
    readBuffer.reset(new (std::nothrow) char[readBufferSize]);
    if (readBuffer && std::setvbuf(stream, readBuffer.get(), _IOFBF, readBufferSize) != 0)
      readBuffer.reset();
  }
  onOpen();
}

int RegularFile::close() {
  onClose();
  if (!stream) return 0;
  // Output is buffered: a full disk or a failing device shows when the buffer
  // is written, here or at an earlier flush that set the error indicator.
  // Either way bytes were lost.
  const bool earlierWriteFailed = mode != FileStreamMode::Read && std::ferror(stream) != 0;
  const bool closeFailed = std::fclose(stream) != 0;
  stream = nullptr;    // fclose releases the stream even when it fails
  readBuffer.reset();  // the stream used it until fclose
  if (earlierWriteFailed || closeFailed)
    ORVAN_THROW(ExceptionFile, "Error while closing file '%s'", "Orvan::Core::RegularFile::close",
                openPath.c_str());
  return 0;
}

bool RegularFile::isRegularFile() const { return true; }

bool RegularFile::isOpen() const { return stream != nullptr; }

std::uint32_t RegularFile::read(void* data, std::uint32_t size) {
  requireOpen("Orvan::Core::RegularFile::read");
  if (mode != FileStreamMode::Read)
    ORVAN_THROW(ExceptionFile, "Invalid file mode", "Orvan::Core::RegularFile::read");
  return static_cast<std::uint32_t>(std::fread(data, 1, size, stream));
}

std::uint32_t RegularFile::write(const void* data, std::uint32_t size) {
  requireOpen("Orvan::Core::RegularFile::write");
  if (mode == FileStreamMode::Read)
    ORVAN_THROW(ExceptionFile, "Invalid file mode", "Orvan::Core::RegularFile::write");
  return static_cast<std::uint32_t>(std::fwrite(data, 1, size, stream));
}

int RegularFile::getLine(std::string& line, bool trimLine) {
  requireOpen("Orvan::Core::RegularFile::getLine");
  if (mode != FileStreamMode::Read)
    ORVAN_THROW(ExceptionFile, "Invalid file mode", "Orvan::Core::RegularFile::getLine");
  line.clear();

  // The platform layer fills each piece and tells its length, so that NUL bytes
  // stay in the line. A piece stops after "\n", when it is full, or at the end
  // of the file (or a read error), and consumes nothing of the stream beyond it.
  char* buffer = threadLineBuffer();
  bool anyPiece = false;
  for (;;) {
    bool lineEnd = false;
    std::size_t length = Portable::readLinePiece(stream, buffer, lineBufferSize - 1, lineEnd);
    if (length == 0 && !anyPiece) return -1;
    anyPiece = true;
    if (lineEnd) {
      // "\n" or "\r\n" ends the line. The "\r" may have come as the last byte
      // of the previous piece, already appended to the line.
      --length;
      if (length != 0) {
        if (buffer[length - 1] == '\r') --length;
        line.append(buffer, length);
      } else if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      break;
    }
    line.append(buffer, length);
    if (length < lineBufferSize - 1) break;  // the end of the file (or a read error)
  }

  if (trimLine) line = trim(line, " \t\r\n");
  return static_cast<int>(line.size());
}

bool RegularFile::eof() {
  requireOpen("Orvan::Core::RegularFile::eof");
  return std::feof(stream) != 0;
}

std::int32_t RegularFile::tell() {
  requireOpen("Orvan::Core::RegularFile::tell");
  const long position = std::ftell(stream);
  if (position < 0 || position > INT32_MAX) return -1;
  return static_cast<std::int32_t>(position);
}

int RegularFile::seek(std::int32_t offset, int origin) {
  requireOpen("Orvan::Core::RegularFile::seek");
  return std::fseek(stream, offset, origin);
}

int RegularFile::flush() {
  requireOpen("Orvan::Core::RegularFile::flush");
  return std::fflush(stream);
}

std::uint32_t RegularFile::writeFormatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::uint32_t result = writeFormattedList(format, arguments);
  va_end(arguments);
  return result;
}

std::uint32_t RegularFile::writeFormattedList(const char* format, va_list arguments) {
  requireOpen("Orvan::Core::RegularFile::writeFormatted");
  return static_cast<std::uint32_t>(std::vfprintf(stream, format, arguments));
}

}  // namespace Core
}  // namespace Orvan
