#include <orvan/widexml/Parser.h>

#include <orvan/utils/Filesystem.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "widexml/WideToUtf8.h"

namespace rq {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// The message goes out as narrow UTF-8 through the C stream, like every
/// other line of the library's console: one wide write would make standard
/// output wide-oriented, and every later narrow write on it would be lost.
void reportUnreadable(const std::string& path) {
  const std::string message = "Unable to open and read file: " + path + "\n";
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fflush(stdout);
}

/// Appends the file's bytes to `text`, each widened to the character of the
/// same value, without line feeds and without the carriage return directly
/// before one. False on a read error.
bool readWidened(std::FILE* file, std::wstring& text) {
  std::vector<unsigned char> buffer(chunkSize);
  bool carriageReturnPending = false;  // a carriage return that ended the last chunk
  for (;;) {
    const std::size_t count = std::fread(buffer.data(), 1, chunkSize, file);
    if (count == 0) break;
    std::size_t used = text.size();
    text.resize(used + count + 1);  // the pending carriage return may come first
    wchar_t* out = &text[used];
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char byte = buffer[i];
      if (byte == '\n') {
        carriageReturnPending = false;
        continue;
      }
      if (carriageReturnPending) {
        *out++ = L'\r';
        carriageReturnPending = false;
      }
      if (byte == '\r') {
        carriageReturnPending = true;
        continue;
      }
      *out++ = static_cast<wchar_t>(byte);
    }
    used = static_cast<std::size_t>(out - text.data());
    text.resize(used);
  }
  if (std::ferror(file)) return false;
  if (carriageReturnPending) text.push_back(L'\r');
  return true;
}

}  // namespace

bool Parser::load(const std::wstring& path) {
  const std::string utf8Path = detail::wideToUtf8(path);
  std::unique_ptr<std::FILE, FileCloser> file(Orvan::Core::Portable::fileOpen(utf8Path, "rb"));
  std::wstring content;
  if (!file || !readWidened(file.get(), content)) {
    reportUnreadable(utf8Path);
    return false;
  }
  text = std::move(content);
  return true;
}

}  // namespace rq
