// Parses arbitrary text with the wide-character XML parser, renders the result
// and destroys it. The only failure the parser may raise is the out-of-range
// error for text that ends too early. A rendered document parses again, and
// rendering settles after one more round: the second and third renderings are
// equal (the first may still gain a blank where a text met a comment).
#include <orvan/widexml/Document.h>
#include <orvan/widexml/Parser.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/// Each byte becomes the character of the same value, as `load` does, except
/// that 0xFE takes the next two bytes and 0xFD the next three as one character,
/// so that characters beyond Latin-1 reach the parser too.
std::wstring widen(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t c = data[i];
    if (c == 0xFE && i + 2 < size) {
      c = (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
      i += 2;
    } else if (c == 0xFD && i + 3 < size) {
      c = (std::uint32_t{data[i + 1]} << 16) | (std::uint32_t{data[i + 2]} << 8) | data[i + 3];
      i += 3;
      if (sizeof(wchar_t) == 2) c &= 0xFFFF;
    }
    text += static_cast<wchar_t>(c);
  }
  return text;
}

std::wstring render(const rq::Document& document) {
  std::wstring text;
  for (const auto& declaration : document.declarations) text += declaration->toString(L"");
  for (const auto& node : document.nodes) text += node->toString(L"");
  return text;
}

std::unique_ptr<rq::Document> parse(const std::wstring& text) {
  rq::Parser parser;
  parser.setText(text);
  return parser.parse();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<rq::Document> document;
  try {
    document = parse(widen(data, size));
  } catch (const std::out_of_range& error) {
    // The text ended inside content, a comment or a quoted value.
    FUZZ_CHECK(std::string(error.what()) == "invalid string position");
    return 0;
  }
  FUZZ_CHECK(document != nullptr);
  const std::wstring first = render(*document);

  // What the library rendered is well-formed: it must parse, without the
  // early-end error, into as many nodes as before.
  const std::unique_ptr<rq::Document> again = parse(first);
  FUZZ_CHECK(again->declarations.size() == document->declarations.size());
  FUZZ_CHECK(again->nodes.size() == document->nodes.size());
  const std::wstring second = render(*again);
  const std::unique_ptr<rq::Document> third = parse(second);
  FUZZ_CHECK(render(*third) == second);
  return 0;
}
