#include <orvan/widexml/Parser.h>

#include <orvan/utils/Filesystem.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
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

/// Widens each byte to the character of the same value.
void widen(const unsigned char* from, const unsigned char* to, wchar_t* out) {
  for (; from != to; ++from, ++out) *out = static_cast<wchar_t>(*from);
}

/// Appends every byte of the file to `bytes`; false on a read error.
bool readAll(std::FILE* file, std::string& bytes) {
  std::vector<char> buffer(chunkSize);
  for (;;) {
    const std::size_t count = std::fread(buffer.data(), 1, chunkSize, file);
    if (count == 0) break;
    bytes.append(buffer.data(), count);
  }
  return !std::ferror(file);
}

/// The bytes, each widened to the character of the same value, without line
/// feeds and without the carriage return directly before one.
std::wstring widenLines(const std::string& bytes) {
  // One allocation for the longest possible result; line ends only shorten it.
  std::wstring text(bytes.size(), L'\0');
  wchar_t* out = &text[0];
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const begin = p;
  const unsigned char* const end = p + bytes.size();
  // Span by span between line feeds: a carriage return is written like any
  // byte and taken back when a line feed follows it at once.
  while (p != end) {
    const auto* lineFeed =
        static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const unsigned char* const stop = lineFeed ? lineFeed : end;
    widen(p, stop, out);
    out += stop - p;
    if (!lineFeed) break;
    if (lineFeed != begin && lineFeed[-1] == '\r') --out;
    p = lineFeed + 1;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace

bool Parser::load(const std::wstring& path) {
  const std::string utf8Path = detail::wideToUtf8(path);
  std::unique_ptr<std::FILE, FileCloser> file(Orvan::Core::Portable::fileOpen(utf8Path, "rb"));
  std::string bytes;
  if (!file || !readAll(file.get(), bytes)) {
    reportUnreadable(utf8Path);
    return false;
  }
  text = widenLines(bytes);
  return true;
}

}  // namespace rq
