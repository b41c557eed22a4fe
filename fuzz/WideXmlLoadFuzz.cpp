// Writes arbitrary bytes to a temporary file, loads it with rq::Parser::load
// and parses it, as a host reads an XML file. The loaded text is the bytes
// widened one by one without the line feeds and without the carriage return
// directly before each; parsing it may only fail with the out-of-range error
// for text that ends too early. Parsed again with every parse option,
// references decoded, and, for bytes that are UTF-8, loaded with `utf8` with
// and without kept line ends: a document that parses comes back from its
// escaped rendering (rq::toEscapedString) with the same elements, attributes
// and texts, parsed from the text where the file was read as bytes, and
// loaded from a file written as UTF-8 under the same options otherwise.
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Document.h>
#include <orvan/widexml/EscapedString.h>
#include <orvan/widexml/Parser.h>

#include <unistd.h>

#include "FuzzCheck.h"
#include "widexml/support/RoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/// A file of this process, removed when it exits.
class TemporaryFile {
 public:
  explicit TemporaryFile(const char* name)
      : path("/tmp/orvan-xmlload-fuzz-" + std::to_string(static_cast<long>(getpid())) + name) {}
  ~TemporaryFile() { std::remove(path.c_str()); }
  const std::string path;
};

/// The input's file, and the file that its escaped rendering goes to.
const std::string& inputPath() {
  static const TemporaryFile file(".xml");
  return file.path;
}
const std::string& renderingPath() {
  static const TemporaryFile file("-rendering.xml");
  return file.path;
}

void writeFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
  std::fclose(out);
}

std::wstring widePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

/// Loads the input under `options` (every parse option on, references
/// decoded) and checks the round trip of what parses.
void checkRoundTrip(rq::Parser::Options options) {
  options.allowDoctype = options.allowCdata = options.decodeEntities = true;
  rq::Parser parser;
  FUZZ_CHECK(parser.load(widePath(inputPath()), options));
  std::unique_ptr<rq::Document> document;
  try {
    document = parser.parse(options);
  } catch (const std::out_of_range& error) {
    FUZZ_CHECK(std::string(error.what()) == "invalid string position");
    FUZZ_CHECK(!parser.getError().reason.empty());
    return;
  }
  if (document->declarations.empty() && document->nodes.empty()) return;
  const std::wstring rendering = Orvan::Testing::escapedRendering(*document);
  if (options.utf8) {
    const std::string bytes = Orvan::Core::wideToUtf8(rendering);
    writeFile(renderingPath(), bytes.data(), bytes.size());
    FUZZ_CHECK(parser.load(widePath(renderingPath()), options));
  } else {
    parser.setText(rendering);
  }
  const std::unique_ptr<rq::Document> again = parser.parse(options);
  FUZZ_CHECK(parser.getError().reason.empty());
  FUZZ_CHECK(Orvan::Testing::roundTripDifference(*document, *again).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = inputPath();
  writeFile(path, data, size);

  std::wstring expected;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (!expected.empty() && i > 0 && data[i - 1] == '\r') expected.pop_back();
      continue;
    }
    expected += static_cast<wchar_t>(data[i]);
  }

  rq::Parser parser;
  FUZZ_CHECK(parser.load(widePath(path)));
  FUZZ_CHECK(parser.getText() == expected);
  try {
    const std::unique_ptr<rq::Document> document = parser.parse();
    FUZZ_CHECK(document != nullptr);
    for (const auto& node : document->nodes) node->toString(L"  ");
  } catch (const std::out_of_range& error) {
    FUZZ_CHECK(std::string(error.what()) == "invalid string position");
  }

  checkRoundTrip(rq::Parser::Options());
  // Loading with utf8 refuses bytes that are no UTF-8, with a message.
  try {
    Orvan::Core::utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::range_error&) {
    return 0;
  }
  rq::Parser::Options utf8;
  utf8.utf8 = true;
  checkRoundTrip(utf8);
  utf8.keepLineEnds = true;
  checkRoundTrip(utf8);
  return 0;
}
