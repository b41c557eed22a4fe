// Writes arbitrary bytes to a temporary file and reads it back line by line
// with RegularFile::getLine, untrimmed and trimmed. The untrimmed lines with
// their line ends ("\n" or "\r\n") put back give the content again; each
// trimmed line is the trimmed untrimmed one; both reads see the same number of
// lines, and each call answers the length of its line.
#include <orvan/IO/FileStreamMode.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/text/StringUtils.h>

#include <unistd.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// The file of this process, removed when it exits.
class TemporaryFile {
 public:
  TemporaryFile()
      : path("/tmp/orvan-getline-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".txt") {}
  ~TemporaryFile() { std::remove(path.c_str()); }
  const std::string path;
};

const std::string& temporaryPath() {
  static const TemporaryFile file;
  return file.path;
}

std::vector<std::string> readLines(const std::string& path, bool trim) {
  Orvan::Core::RegularFile file(path);
  file.openFile(path, Orvan::Core::FileStreamMode::Read);
  std::vector<std::string> lines;
  std::string line = "stale";
  for (;;) {
    const int length = file.getLine(line, trim);
    if (length < 0) break;
    FUZZ_CHECK(static_cast<std::size_t>(length) == line.size());
    lines.push_back(line);
  }
  // The end stays the end.
  FUZZ_CHECK(file.getLine(line, trim) == -1);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string& path = temporaryPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
  std::fclose(out);

  const std::vector<std::string> lines = readLines(path, false);
  std::size_t position = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    FUZZ_CHECK(content.compare(position, line.size(), line) == 0);
    position += line.size();
    if (position == content.size()) {
      FUZZ_CHECK(i + 1 == lines.size());  // the last line, without a line end
    } else if (content[position] == '\n') {
      // A "\r" before the "\n" belongs to the line end, never to the line.
      FUZZ_CHECK(line.empty() || line.back() != '\r');
      position += 1;
    } else {
      FUZZ_CHECK(content.compare(position, 2, "\r\n") == 0);
      position += 2;
    }
  }
  FUZZ_CHECK(position == content.size());

  const std::vector<std::string> trimmed = readLines(path, true);
  FUZZ_CHECK(trimmed.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    FUZZ_CHECK(trimmed[i] == Orvan::Core::trim(lines[i], " \t\r\n"));
  return 0;
}
