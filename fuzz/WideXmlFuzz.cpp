// Parses arbitrary text with the wide-character XML parser, renders the result
// and destroys it. The only failure the parser may raise is the out-of-range
// error for text that ends too early. A rendered document parses again, and
// rendering settles after one more round: the second and third renderings are
// equal (the first may still gain a blank where a text met a comment). A
// small recursive parser written from the documented grammar must agree with
// the library on every input: the same rendering, or the same early-end error.
// With DOCTYPE and CDATA allowed, a text that holds neither parses the same,
// and the error tells of a failure exactly when there is one. With references
// decoded, the library agrees with the reference parser decoding them too, a
// text without "&" parses as without the option, and a document parsed with
// every option comes back from its escaped rendering (rq::toEscapedString)
// with the same elements, attributes and texts.
#include <orvan/widexml/Document.h>
#include <orvan/widexml/EscapedString.h>
#include <orvan/widexml/Parser.h>

#include "FuzzCheck.h"
#include "widexml/support/RoundTrip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

/// The documented grammar, parsed by recursive descent into plain nodes and
/// rendered by the documented rules, with references in texts and element
/// attribute values decoded when asked. Kept obvious rather than fast; inputs
/// are small enough for its recursion.
class Reference {
 public:
  struct Node {
    rq::NodeKind kind = rq::ElementNode;
    std::wstring name;  // the text of a text node
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<Node> children;
  };

  explicit Reference(const std::wstring& text, bool decodeReferences = false)
      : t(text), decode(decodeReferences) {}

  /// The rendering of the document, empty when it is malformed; throws
  /// std::out_of_range where the library must.
  std::wstring run() {
    std::vector<Node> declarations, nodes;
    for (;;) {
      skipSpace();
      if (p == t.size()) break;
      const std::size_t before = p;
      if (startsWith(L"<?")) {
        declarations.emplace_back();
        if (!declaration(declarations.back())) return std::wstring();
      }
      // Two declarations in a row are both declarations.
      if (p < t.size() && t[p] == L'<' && !startsWith(L"<?")) {
        nodes.emplace_back();
        if (!element(nodes.back())) return std::wstring();
      }
      if (p == t.size()) break;
      if (p == before) return std::wstring();
    }
    std::wstring out;
    for (const Node& node : declarations) render(node, L"", out);
    for (const Node& node : nodes) render(node, L"", out);
    return out;
  }

 private:
  static bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
  static bool isName(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'-' || c == L'_' || c == L':';
  }
  [[noreturn]] static void early() { throw std::out_of_range("invalid string position"); }
  void skipSpace() {
    while (p < t.size() && isSpace(t[p])) ++p;
  }
  bool startsWith(const std::wstring& prefix) const {
    return t.compare(p, prefix.size(), prefix) == 0;
  }
  bool name(std::wstring& out) {
    const std::size_t start = p;
    while (p < t.size() && isName(t[p])) ++p;
    out = t.substr(start, p - start);
    return p != start;
  }
  static bool isEntityName(wchar_t c) {
    return isName(c) || c == L'.' || static_cast<std::uint32_t>(c) >= 0x80;
  }
  static int digit(wchar_t c, bool hexadecimal) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (hexadecimal && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (hexadecimal && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  }
  /// The reference at `i` ("&") of `s`, which must end before `limit`, decoded
  /// onto `out`; false when it is malformed or stands for no XML character.
  /// In a text (`limit` the end of the whole text) running into the end is
  /// the early end.
  bool reference(const std::wstring& s, std::size_t& i, std::size_t limit, std::wstring& out,
                 bool inText) const {
    std::size_t j = i + 1;
    if (j < limit && s[j] == L'#') {
      const bool hexadecimal = j + 1 < limit && s[j + 1] == L'x';
      j += hexadecimal ? 2 : 1;
      const std::size_t digits = j;
      std::uint64_t value = 0;
      while (j < limit && digit(s[j], hexadecimal) >= 0) {
        value = std::min<std::uint64_t>(value * (hexadecimal ? 16 : 10) + digit(s[j], hexadecimal),
                                        0x7FFFFFFF);
        ++j;
      }
      if (j == limit && inText) early();
      if (j == limit || j == digits || s[j] != L';') return false;
      const bool allowed =
          value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
          (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
      if (!allowed) return false;
      if (sizeof(wchar_t) == 2 && value > 0xFFFF) {
        out += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        out += static_cast<wchar_t>(value);
      }
      i = j + 1;
      return true;
    }
    while (j < limit && isEntityName(s[j])) ++j;
    if (j == limit && inText) early();
    if (j == limit || j == i + 1 || s[j] != L';') return false;
    static const std::map<std::wstring, wchar_t> predefined = {
        {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}};
    const auto entity = predefined.find(s.substr(i + 1, j - i - 1));
    if (entity == predefined.end()) return false;
    out += entity->second;
    i = j + 1;
    return true;
  }
  bool attribute(Node& node, bool decodeValue) {
    std::wstring key;
    if (!name(key)) return false;
    skipSpace();
    if (p >= t.size() || t[p] != L'=') return false;
    ++p;
    skipSpace();
    if (p >= t.size() || t[p] != L'"') return false;
    const std::size_t close = t.find(L'"', ++p);
    if (close == std::wstring::npos) early();
    std::wstring value;
    for (std::size_t i = p; i < close;) {
      if (decodeValue && t[i] == L'&') {
        if (!reference(t, i, close, value, false)) return false;
      } else {
        value += t[i++];
      }
    }
    node.attributes.emplace_back(key, value);
    p = close + 1;
    return true;
  }
  bool declaration(Node& node) {
    node.kind = rq::DeclarationNode;
    p += 2;
    skipSpace();
    if (!name(node.name)) return false;
    for (;;) {
      skipSpace();
      if (startsWith(L"?>")) {
        p += 2;
        return true;
      }
      if (!attribute(node, false)) return false;
    }
  }
  bool element(Node& node) {
    ++p;
    if (startsWith(L"!--")) {
      const std::size_t close = t.find(L"-->", p + 3);
      if (close == std::wstring::npos) early();
      p = close + 3;
      skipSpace();
      node.kind = rq::CommentNode;
      return true;
    }
    skipSpace();
    if (!name(node.name)) return false;
    for (;;) {
      skipSpace();
      if (p < t.size() && t[p] == L'>') {
        ++p;
        break;
      }
      if (startsWith(L"/>")) {
        p += 2;
        return true;
      }
      if (!attribute(node, decode)) return false;
    }
    for (;;) {
      skipSpace();
      if (p == t.size()) early();
      if (startsWith(L"</")) {
        p += 2;
        const std::size_t available = t.size() - p;
        const std::size_t compared = std::min(available, node.name.size());
        if (t.compare(p, compared, node.name, 0, compared) != 0) return false;
        if (available < node.name.size() + 1) early();
        if (t[p + node.name.size()] != L'>') return false;
        p += node.name.size() + 1;
        return true;
      }
      node.children.emplace_back();
      Node& child = node.children.back();
      if (t[p] == L'<') {
        if (!element(child)) return false;
        continue;
      }
      child.kind = rq::TextNode;
      while (t[p] != L'<') {
        if (isSpace(t[p])) {
          skipSpace();
          child.name += L' ';
        } else if (decode && t[p] == L'&') {
          if (!reference(t, p, t.size(), child.name, true)) return false;
        } else {
          child.name += t[p++];
        }
        if (p == t.size()) early();
      }
    }
  }
  static void render(const Node& node, const std::wstring& indentation, std::wstring& out) {
    if (node.kind == rq::TextNode) {
      out += indentation + node.name + L"\n";
      return;
    }
    std::wstring attributes;
    for (const auto& attribute : node.attributes)
      attributes += L" " + attribute.first + L"=\"" + attribute.second + L"\"";
    if (node.kind == rq::CommentNode) {
      out += indentation + L"<!---->\n";
    } else if (node.kind == rq::DeclarationNode) {
      out += indentation + L"<?" + node.name + attributes + L"?>\n";
    } else if (node.children.empty()) {
      out += indentation + L"<" + node.name + attributes + L"/>\n";
    } else {
      out += indentation + L"<" + node.name + attributes + L">\n";
      for (const Node& child : node.children) render(child, indentation + L"  ", out);
      out += indentation + L"</" + node.name + L">\n";
    }
  }

  const std::wstring& t;
  const bool decode;
  std::size_t p = 0;
};

}  // namespace

/// Whether the text holds a character that is not white space.
bool hasContent(const std::wstring& text) {
  return text.find_first_not_of(L" \t\r\n") != std::wstring::npos;
}

/// Parses with DOCTYPE and CDATA allowed. A failure, and only a failure,
/// leaves a reason with a position; text without either construct parses as
/// it does with the default options.
void checkOptions(const std::wstring& text, const std::wstring* defaultRendering) {
  rq::Parser::Options options;
  options.allowDoctype = true;
  options.allowCdata = true;
  rq::Parser parser;
  parser.setText(text);
  const rq::Parser::Error& error = parser.getError();
  const bool plain = text.find(L"<!DOCTYPE") == std::wstring::npos &&
                     text.find(L"<![CDATA[") == std::wstring::npos;
  std::unique_ptr<rq::Document> document;
  try {
    document = parser.parse(options);
  } catch (const std::out_of_range& thrown) {
    FUZZ_CHECK(std::string(thrown.what()) == "invalid string position");
    FUZZ_CHECK(!error.reason.empty() && error.line >= 1 && error.column >= 1);
    FUZZ_CHECK(!plain || !defaultRendering);
    return;
  }
  const bool empty = document->declarations.empty() && document->nodes.empty();
  // A failure empties the document; a text of nothing but skipped DOCTYPEs
  // may leave it empty without one.
  if (!error.reason.empty()) FUZZ_CHECK(empty && error.line >= 1 && error.column >= 1);
  if (empty && plain && hasContent(text)) FUZZ_CHECK(!error.reason.empty());
  if (plain) FUZZ_CHECK(defaultRendering && render(*document) == *defaultRendering);
}

/// Parses with references decoded and compares with the reference parser;
/// then, with DOCTYPE and CDATA allowed too, renders what parsed escaped and
/// parses that again: it must succeed and give the same document, up to the
/// blanks that the rendering's line ends add, and its own rendering must then
/// be settled.
void checkDecoding(const std::wstring& text, const std::wstring* defaultRendering) {
  bool referenceEndedEarly = false;
  std::wstring expected;
  try {
    expected = Reference(text, true).run();
  } catch (const std::out_of_range&) {
    referenceEndedEarly = true;
  }
  rq::Parser::Options options;
  options.decodeEntities = true;
  rq::Parser parser;
  parser.setText(text);
  std::unique_ptr<rq::Document> document;
  try {
    document = parser.parse(options);
    FUZZ_CHECK(!referenceEndedEarly);
    FUZZ_CHECK(render(*document) == expected);
    const bool empty = document->declarations.empty() && document->nodes.empty();
    if (empty && hasContent(text)) FUZZ_CHECK(!parser.getError().reason.empty());
    if (text.find(L'&') == std::wstring::npos)
      FUZZ_CHECK(defaultRendering && render(*document) == *defaultRendering);
  } catch (const std::out_of_range& thrown) {
    FUZZ_CHECK(std::string(thrown.what()) == "invalid string position");
    FUZZ_CHECK(referenceEndedEarly);
    FUZZ_CHECK(!parser.getError().reason.empty());
  }

  options.allowDoctype = options.allowCdata = true;
  try {
    document = parser.parse(options);
  } catch (const std::out_of_range&) {
    return;
  }
  if (document->declarations.empty() && document->nodes.empty()) return;
  const std::wstring written = Orvan::Testing::escapedRendering(*document);
  parser.setText(written);
  const std::unique_ptr<rq::Document> again = parser.parse(options);
  FUZZ_CHECK(parser.getError().reason.empty());
  FUZZ_CHECK(Orvan::Testing::roundTripDifference(*document, *again).empty());
  const std::wstring settled = Orvan::Testing::escapedRendering(*again);
  parser.setText(settled);
  FUZZ_CHECK(Orvan::Testing::escapedRendering(*parser.parse(options)) == settled);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = widen(data, size);
  bool referenceEndedEarly = false;
  std::wstring expected;
  try {
    expected = Reference(text).run();
  } catch (const std::out_of_range&) {
    referenceEndedEarly = true;
  }

  std::unique_ptr<rq::Document> document;
  try {
    document = parse(text);
  } catch (const std::out_of_range& error) {
    // The text ended inside content, a comment or a quoted value.
    FUZZ_CHECK(std::string(error.what()) == "invalid string position");
    FUZZ_CHECK(referenceEndedEarly);
    checkOptions(text, nullptr);
    checkDecoding(text, nullptr);
    return 0;
  }
  FUZZ_CHECK(!referenceEndedEarly);
  FUZZ_CHECK(document != nullptr);
  const std::wstring first = render(*document);
  FUZZ_CHECK(first == expected);
  checkOptions(text, &first);
  checkDecoding(text, &first);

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
