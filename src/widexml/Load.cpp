#include <orvan/widexml/Parser.h>

#include <orvan/text/Utf8.h>
#include <orvan/utils/Filesystem.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/Utf8Decode.h"

namespace rq {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// The message goes out as narrow UTF-8 through the C stream, like every
/// other line of the library's console: one wide write would make standard
/// output wide-oriented, and every later narrow write on it would be lost.
void report(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fflush(stdout);
}

void reportUnreadable(const std::string& path) {
  report("Unable to open and read file: " + path + "\n");
}

/// Copies characters: bytes that stay bytes (each standing for the wide
/// character of the same value), and characters that are wide already.
void copyCharacters(const wchar_t* from, const wchar_t* to, wchar_t* out) {
  std::wmemcpy(out, from, static_cast<std::size_t>(to - from));
}
void copyCharacters(const unsigned char* from, const unsigned char* to, char* out) {
  std::memcpy(out, from, static_cast<std::size_t>(to - from));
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

/// The bytes of the file from its position to its end; false on a read error.
bool readBytes(std::FILE* file, std::string& bytes) {
  std::size_t rest = 0;
  if (!remainingSize(file, rest)) return false;
  if (rest < bytes.max_size()) bytes.reserve(rest);
  std::vector<char> chunk(chunkSize);
  for (;;) {
    const std::size_t count = std::fread(chunk.data(), 1, chunkSize, file);
    if (count == 0) break;
    bytes.append(chunk.data(), count);
  }
  return !std::ferror(file);
}

/// The position of the first line feed in [from, to), or null.
const unsigned char* findLineFeed(const unsigned char* from, const unsigned char* to) {
  return static_cast<const unsigned char*>(
      std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
}
const wchar_t* findLineFeed(const wchar_t* from, const wchar_t* to) {
  return std::wmemchr(from, L'\n', static_cast<std::size_t>(to - from));
}

/// Appends characters to the text in chunks, without the carriage return
/// directly before a line feed, and without the line feed itself unless line
/// ends are kept; notes where each dropped line feed was. The text holds wide
/// characters, or bytes that each stand for the wide character of the same
/// value.
template <class Out>
class LineJoiner {
 public:
  LineJoiner(bool keepEnds, std::vector<std::size_t>& dropped)
      : keepLineEnds(keepEnds), droppedLineFeeds(dropped) {}

  /// Reads the file's bytes and appends them. False on a read error.
  bool readAll(std::FILE* file, std::basic_string<Out>& text) {
    std::vector<unsigned char> bytes(chunkSize);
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
      appendChunk(bytes.data(), count, text);
    }
    if (std::ferror(file)) return false;
    finish(text);
    return true;
  }

  /// Appends decoded characters.
  void appendAll(const std::wstring& decoded, std::basic_string<Out>& text) {
    text.reserve(decoded.size());
    for (std::size_t at = 0; at < decoded.size(); at += chunkSize)
      appendChunk(decoded.data() + at, std::min(chunkSize, decoded.size() - at), text);
    finish(text);
  }

 private:
  /// Appends `count` characters, span by span between line feeds: a carriage
  /// return is written like any character and taken back when a line feed
  /// follows it at once. One that ends the chunk is held back until the next
  /// chunk shows what follows it.
  template <class Char>
  void appendChunk(const Char* p, std::size_t count, std::basic_string<Out>& text) {
    const Char* const begin = p;
    const Char* const end = p + count;
    Out* out = converted.data();
    // Where the chunk's first character lands in the text, less converted.data().
    const std::size_t base = text.size();
    if (heldCarriageReturn && *p != '\n') *out++ = Out('\r');
    heldCarriageReturn = false;
    while (p != end) {
      const Char* const lineFeed = findLineFeed(p, end);
      const Char* const stop = lineFeed ? lineFeed : end;
      copyCharacters(p, stop, out);
      out += stop - p;
      if (!lineFeed) break;
      if (lineFeed != begin && lineFeed[-1] == '\r') --out;
      if (keepLineEnds)
        *out++ = Out('\n');
      else
        droppedLineFeeds.push_back(base + static_cast<std::size_t>(out - converted.data()));
      p = lineFeed + 1;
    }
    if (end[-1] == '\r') {
      --out;
      heldCarriageReturn = true;
    }
    text.append(converted.data(), static_cast<std::size_t>(out - converted.data()));
  }

  void finish(std::basic_string<Out>& text) {
    if (heldCarriageReturn) text.push_back(Out('\r'));
    heldCarriageReturn = false;
  }

  const bool keepLineEnds;
  std::vector<std::size_t>& droppedLineFeeds;
  /// One character per input character at most, and one held carriage return.
  std::vector<Out> converted = std::vector<Out>(chunkSize + 1);
  bool heldCarriageReturn = false;
};

}  // namespace

bool Parser::load(const std::wstring& path) { return load(path, Options()); }

bool Parser::load(const std::wstring& path, const Options& options) {
  const std::string utf8Path = Orvan::Core::wideToUtf8(path);
  std::unique_ptr<std::FILE, FileCloser> file(Orvan::Core::Portable::fileOpen(utf8Path, "rb"));
  std::vector<std::size_t> dropped;
  if (!options.utf8) {
    // Kept as bytes: the parse reads them as they are.
    std::string loaded;
    LineJoiner<char> joiner(options.keepLineEnds, dropped);
    if (!file || !joiner.readAll(file.get(), loaded)) {
      reportUnreadable(utf8Path);
      return false;
    }
    bytes = std::move(loaded);
    textInBytes = true;
    std::wstring().swap(text);
  } else {
    std::string read;
    if (!file || !readBytes(file.get(), read)) {
      reportUnreadable(utf8Path);
      return false;
    }
    const std::size_t bomSize = read.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::wstring decoded;
    const std::size_t bad =
        Orvan::Core::decodeUtf8(read.data() + bomSize, read.size() - bomSize, decoded);
    if (bad != Orvan::Core::utf8Valid) {
      report("Invalid UTF-8 in file: " + utf8Path + " at byte offset " +
             std::to_string(bomSize + bad) + "\n");
      return false;
    }
    std::wstring loaded;
    LineJoiner<wchar_t> joiner(options.keepLineEnds, dropped);
    joiner.appendAll(decoded, loaded);
    text = std::move(loaded);
    std::string().swap(bytes);
    textInBytes = false;
  }
  droppedLineFeeds = std::move(dropped);
  return true;
}

}  // namespace rq
