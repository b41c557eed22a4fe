#include <orvan/widexml/Parser.h>

#include <orvan/utils/Filesystem.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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

/// The bytes from the stream's position to its end as far as the stream can
/// tell, 0 when it cannot (a pipe, or a size beyond the C library's offsets).
/// Only a hint for reserving: the file may change while it is read. Answers
/// false when the stream could not be put back where it was.
bool remainingSize(std::FILE* file, std::size_t& size) {
  size = 0;
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return true;
  const long last = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0) return false;
  if (last > here) size = static_cast<std::size_t>(last - here);
  return true;
}

/// Reads the file in chunks and appends its bytes to the text, each widened to
/// the character of the same value, without line feeds and without the
/// carriage return directly before one.
class LineJoiner {
 public:
  /// False on a read error.
  bool readAll(std::FILE* file, std::wstring& text) {
    for (bool first = true;; first = false) {
      const std::size_t count = std::fread(bytes.data(), 1, chunkSize, file);
      if (count == 0) break;
      if (first && count == chunkSize) {
        // The first read succeeded, so the stream is a readable file (a folder
        // fails there), and filled the chunk, so more may follow: the size of
        // the rest serves to allocate the text once.
        std::size_t rest = 0;
        if (!remainingSize(file, rest)) return false;
        if (rest <= text.max_size() - count) text.reserve(count + rest);
      }
      appendChunk(count, text);
    }
    if (std::ferror(file)) return false;
    if (heldCarriageReturn) text.push_back(L'\r');
    return true;
  }

 private:
  /// Appends the first `count` bytes of `bytes`, span by span between line
  /// feeds: a carriage return is written like any byte and taken back when a
  /// line feed follows it at once. One that ends the chunk is held back until
  /// the next chunk shows what follows it.
  void appendChunk(std::size_t count, std::wstring& text) {
    const unsigned char* p = bytes.data();
    const unsigned char* const begin = p;
    const unsigned char* const end = p + count;
    wchar_t* out = wide.data();
    if (heldCarriageReturn && *p != '\n') *out++ = L'\r';
    heldCarriageReturn = false;
    while (p != end) {
      const auto* lineFeed = static_cast<const unsigned char*>(
          std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const unsigned char* const stop = lineFeed ? lineFeed : end;
      widen(p, stop, out);
      out += stop - p;
      if (!lineFeed) break;
      if (lineFeed != begin && lineFeed[-1] == '\r') --out;
      p = lineFeed + 1;
    }
    if (end[-1] == '\r') {
      --out;
      heldCarriageReturn = true;
    }
    text.append(wide.data(), static_cast<std::size_t>(out - wide.data()));
  }

  std::vector<unsigned char> bytes = std::vector<unsigned char>(chunkSize);
  /// One character per byte at most, and one held carriage return.
  std::vector<wchar_t> wide = std::vector<wchar_t>(chunkSize + 1);
  bool heldCarriageReturn = false;
};

}  // namespace

bool Parser::load(const std::wstring& path) {
  const std::string utf8Path = detail::wideToUtf8(path);
  std::unique_ptr<std::FILE, FileCloser> file(Orvan::Core::Portable::fileOpen(utf8Path, "rb"));
  std::wstring loaded;
  if (!file || !LineJoiner().readAll(file.get(), loaded)) {
    reportUnreadable(utf8Path);
    return false;
  }
  text = std::move(loaded);
  return true;
}

}  // namespace rq
