// Writes arbitrary bytes to a temporary file, loads it with rq::Parser::load
// and parses it, as a host reads an XML file. The loaded text is the bytes
// widened one by one without the line feeds and without the carriage return
// directly before each; parsing it may only fail with the out-of-range error
// for text that ends too early.
#include <orvan/widexml/Document.h>
#include <orvan/widexml/Parser.h>

#include <unistd.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/// The file of this process, removed when it exits.
class TemporaryFile {
 public:
  TemporaryFile()
      : path("/tmp/orvan-xmlload-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".xml") {}
  ~TemporaryFile() { std::remove(path.c_str()); }
  const std::string path;
};

const std::string& temporaryPath() {
  static const TemporaryFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = temporaryPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
  std::fclose(out);

  std::wstring expected;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (!expected.empty() && i > 0 && data[i - 1] == '\r') expected.pop_back();
      continue;
    }
    expected += static_cast<wchar_t>(data[i]);
  }

  rq::Parser parser;
  FUZZ_CHECK(parser.load(std::wstring(path.begin(), path.end())));
  FUZZ_CHECK(parser.getText() == expected);
  try {
    const std::unique_ptr<rq::Document> document = parser.parse();
    FUZZ_CHECK(document != nullptr);
    for (const auto& node : document->nodes) node->toString(L"  ");
  } catch (const std::out_of_range& error) {
    FUZZ_CHECK(std::string(error.what()) == "invalid string position");
  }
  return 0;
}
