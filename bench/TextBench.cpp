// The hot text helpers beside the code that a user would write instead:
// getLine over a 100 MB text file beside std::getline, a loop of fgets and a
// loop of read + memchr over the same file; escapeXml, split, toInt and
// bytesToHex on 1 MB of input beside a straightforward loop doing the same
// work. Every input comes from a generator with a fixed seed; the text file
// lives in the system's temporary folder and is removed at exit.
#include <orvan/IO/RegularFile.h>
#include <orvan/text/Conversion.h>
#include <orvan/text/StringUtils.h>
#include <orvan/text/XmlEscape.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;

constexpr std::uint32_t seed = 20261220;
constexpr std::size_t megabyte = std::size_t{1} << 20;

/// Printable text in lines of 10 to 150 bytes ended by "\n", `size` bytes in
/// all; `special` in 1000 bytes are one of the characters that XML escapes.
std::string makeText(std::size_t size, int special = 0) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> permille(0, 999);
  std::uniform_int_distribution<int> lineLength(10, 150);
  static const char reserved[] = "&<>\"";
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    const int length = lineLength(random);
    for (int i = 0; i < length; ++i) {
      const int roll = permille(random);
      if (roll < special)
        text += reserved[roll % 4];
      else if (roll < 150)
        text += ' ';
      else
        text += static_cast<char>(letter(random));
    }
    text += '\n';
  }
  return text;
}

const std::string& linesPath() {
  static const std::string path = [] {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orvan-text-bench.txt";
    std::ofstream(file, std::ios::binary) << makeText(100 * megabyte);
    return file.string();
  }();
  return path;
}

struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "orvan-text-bench.txt",
                            ignored);
  }
} removeAtExit;

std::int64_t linesSize() {
  return static_cast<std::int64_t>(std::filesystem::file_size(linesPath()));
}

/// Each reader counts lines and bytes, so that all of them do the same work
/// and none of it can be dropped.
void report(benchmark::State& state, std::int64_t lines, std::int64_t expectedLines) {
  if (lines != expectedLines) state.SkipWithError("wrong line count");
  state.SetBytesProcessed(state.iterations() * linesSize());
}

std::int64_t expectedLines() {
  static const std::int64_t count = [] {
    std::ifstream in(linesPath(), std::ios::binary);
    std::int64_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }();
  return count;
}

void BM_GetLine(benchmark::State& state) {
  expectedLines();  // the file is made before the clock starts
  std::int64_t lines = 0;
  for (auto _ : state) {
    RegularFile file(linesPath());
    file.openFile(FileStreamMode::Read);
    std::string line;
    lines = 0;
    std::int64_t bytes = 0;
    for (int length; (length = file.getLine(line, false)) >= 0;) {
      ++lines;
      bytes += length;
    }
    file.close();
    benchmark::DoNotOptimize(bytes);
  }
  report(state, lines, expectedLines());
}
BENCHMARK(BM_GetLine)->Unit(benchmark::kMillisecond);

void BM_StdGetline(benchmark::State& state) {
  expectedLines();  // the file is made before the clock starts
  std::int64_t lines = 0;
  for (auto _ : state) {
    std::ifstream in(linesPath(), std::ios::binary);
    lines = 0;
    std::int64_t bytes = 0;
    for (std::string line; std::getline(in, line);) {
      ++lines;
      bytes += static_cast<std::int64_t>(line.size());
    }
    benchmark::DoNotOptimize(bytes);
  }
  report(state, lines, expectedLines());
}
BENCHMARK(BM_StdGetline)->Unit(benchmark::kMillisecond);

/// fgets into a fixed buffer longer than every line, the length by strlen.
void BM_Fgets(benchmark::State& state) {
  expectedLines();  // the file is made before the clock starts
  std::int64_t lines = 0;
  char buffer[4096];
  for (auto _ : state) {
    std::FILE* in = std::fopen(linesPath().c_str(), "rb");
    lines = 0;
    std::int64_t bytes = 0;
    while (std::fgets(buffer, sizeof buffer, in)) {
      ++lines;
      bytes += static_cast<std::int64_t>(std::strlen(buffer)) - 1;
    }
    std::fclose(in);
    benchmark::DoNotOptimize(bytes);
  }
  report(state, lines, expectedLines());
}
BENCHMARK(BM_Fgets)->Unit(benchmark::kMillisecond);

/// The floor: reads of 64 KiB and memchr for each line end, no copy.
void BM_ReadMemchr(benchmark::State& state) {
  expectedLines();  // the file is made before the clock starts
  std::int64_t lines = 0;
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    const int in = ::open(linesPath().c_str(), O_RDONLY);
    lines = 0;
    std::int64_t bytes = 0;
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
      const char* at = buffer.data();
      const char* end = at + got;
      while (const char* found = static_cast<const char*>(std::memchr(at, '\n', end - at))) {
        ++lines;
        at = found + 1;
      }
      bytes += got;
    }
    ::close(in);
    benchmark::DoNotOptimize(bytes);
  }
  report(state, lines, expectedLines());
}
BENCHMARK(BM_ReadMemchr)->Unit(benchmark::kMillisecond);

// 1 MB of text, 20 in 1000 bytes reserved by XML.
const std::string& escapeInput() {
  static const std::string text = makeText(megabyte, 20);
  return text;
}

void BM_EscapeXml(benchmark::State& state) {
  escapeInput();
  for (auto _ : state) {
    std::string escaped = escapeXml(escapeInput());
    benchmark::DoNotOptimize(escaped.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(escapeInput().size()));
}
BENCHMARK(BM_EscapeXml)->Unit(benchmark::kMicrosecond);

void BM_EscapeLoop(benchmark::State& state) {
  escapeInput();
  for (auto _ : state) {
    const std::string& text = escapeInput();
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
      switch (c) {
        case '&':
          escaped += "&amp;";
          break;
        case '<':
          escaped += "&lt;";
          break;
        case '>':
          escaped += "&gt;";
          break;
        case '"':
          escaped += "&quot;";
          break;
        default:
          escaped += c;
      }
    }
    benchmark::DoNotOptimize(escaped.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(escapeInput().size()));
}
BENCHMARK(BM_EscapeLoop)->Unit(benchmark::kMicrosecond);

// 1 MB of words cut at blanks and line ends.
const std::string& splitInput() {
  static const std::string text = makeText(megabyte);
  return text;
}
const std::string delimiters = " \n";

void BM_Split(benchmark::State& state) {
  splitInput();
  std::vector<std::string> pieces;
  for (auto _ : state) {
    split(splitInput(), delimiters, pieces);
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(splitInput().size()));
}
BENCHMARK(BM_Split)->Unit(benchmark::kMicrosecond);

void BM_SplitLoop(benchmark::State& state) {
  splitInput();
  std::vector<std::string> pieces;
  for (auto _ : state) {
    const std::string& text = splitInput();
    pieces.clear();
    std::string piece;
    for (const char c : text) {
      if (delimiters.find(c) != std::string::npos) {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    if (!piece.empty()) pieces.push_back(piece);
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(splitInput().size()));
}
BENCHMARK(BM_SplitLoop)->Unit(benchmark::kMicrosecond);

// About 1 MB of signed decimal numbers, one text each.
const std::vector<std::string>& numbers() {
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(-2000000000, 2000000000);
    std::vector<std::string> made;
    std::size_t total = 0;
    while (total < megabyte) {
      made.push_back(std::to_string(value(random)));
      total += made.back().size();
    }
    return made;
  }();
  return texts;
}

std::int64_t numberBytes() {
  std::int64_t total = 0;
  for (const std::string& text : numbers()) total += static_cast<std::int64_t>(text.size());
  return total;
}

void BM_ToInt(benchmark::State& state) {
  numbers();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::string& text : numbers()) sum += toInt(text);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * numberBytes());
}
BENCHMARK(BM_ToInt)->Unit(benchmark::kMicrosecond);

/// Digits accumulated by hand after an optional sign; no checks of range.
void BM_ToIntLoop(benchmark::State& state) {
  numbers();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::string& text : numbers()) {
      std::size_t i = 0;
      const bool negative = text[0] == '-';
      if (negative) i = 1;
      std::int64_t value = 0;
      for (; i < text.size(); ++i) value = value * 10 + (text[i] - '0');
      sum += negative ? -value : value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * numberBytes());
}
BENCHMARK(BM_ToIntLoop)->Unit(benchmark::kMicrosecond);

const std::vector<unsigned char>& hexInput() {
  static const std::vector<unsigned char> bytes = [] {
    std::mt19937 random(seed);
    std::vector<unsigned char> made(megabyte);
    for (unsigned char& byte : made) byte = static_cast<unsigned char>(random());
    return made;
  }();
  return bytes;
}

void BM_BytesToHex(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = hexInput();
  for (auto _ : state) {
    std::string hex = bytesToHex(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(hex.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(hexInput().size()));
}
BENCHMARK(BM_BytesToHex)->Unit(benchmark::kMicrosecond);

void BM_BytesToHexLoop(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = hexInput();
  static const char digits[] = "0123456789abcdef";
  for (auto _ : state) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
      hex += digits[byte >> 4];
      hex += digits[byte & 15];
    }
    benchmark::DoNotOptimize(hex.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(hexInput().size()));
}
BENCHMARK(BM_BytesToHexLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
