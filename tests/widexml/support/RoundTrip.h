// The round trip of a wide XML document through rq::toEscapedString: the
// rendering of a parsed document, and the comparison of the document with the
// one parsed back from it, which must hold the same elements, attributes and
// texts up to the blanks that the rendering's line ends add. Header-only, for
// the tests and the fuzz target alike.
#pragma once

#include <orvan/text/Utf8.h>
#include <orvan/widexml/Document.h>
#include <orvan/widexml/EscapedString.h>
#include <orvan/widexml/XMLText.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Orvan {
namespace Testing {

/// The declarations and then the top-level nodes, each escaped.
inline std::wstring escapedRendering(const rq::Document& document) {
  std::wstring out;
  for (const auto& declaration : document.declarations)
    out += rq::toEscapedString(*declaration, L"");
  for (const auto& node : document.nodes) out += rq::toEscapedString(*node, L"");
  return out;
}

namespace roundtrip {

using Orvan::Core::wideToUtf8;

/// A child as the comparison sees it: an element or comment, or the texts
/// that follow one another joined into one run.
struct Item {
  const rq::XMLElement* element = nullptr;
  std::wstring text;
  /// Whether the line end after the run's last text may add a blank to it:
  /// it does not end with a blank written as it is (a text of one blank
  /// starts with it, so it is written as a reference).
  bool mayGainBlank = false;
};

inline bool mayGainBlank(const std::wstring& text) { return text.back() != L' ' || text == L" "; }

/// The children, with consecutive texts joined as parsing joins their
/// escaped lines: with a blank between two where the first may gain one.
/// Empty texts leave nothing.
inline std::vector<Item> items(const rq::XMLElement& element) {
  std::vector<Item> out;
  bool inRun = false;
  for (const auto& child : element.children) {
    if (child->kind != rq::TextNode) {
      out.push_back({static_cast<const rq::XMLElement*>(child.get()), std::wstring(), false});
      inRun = false;
      continue;
    }
    const std::wstring& text = static_cast<const rq::XMLText&>(*child).text;
    if (text.empty()) continue;
    if (!inRun) {
      out.push_back({nullptr, text, mayGainBlank(text)});
      inRun = true;
      continue;
    }
    Item& run = out.back();
    if (run.mayGainBlank) run.text += L' ';
    run.text += text;
    run.mayGainBlank = mayGainBlank(text);
  }
  return out;
}

inline std::string shown(const std::wstring& text) { return "\"" + wideToUtf8(text) + "\""; }

/// A declaration's value is written as it is, so loading it again drops a
/// carriage return before a line feed in it, as in any file.
inline bool sameValue(const rq::XMLElement& written, const std::wstring& value,
                      const std::wstring& read) {
  if (value == read) return true;
  if (written.kind != rq::DeclarationNode) return false;
  std::wstring loaded;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (value[i] != L'\r' || i + 1 == value.size() || value[i + 1] != L'\n') loaded += value[i];
  return loaded == read;
}

inline std::string compareHeads(const rq::XMLElement& written, const rq::XMLElement& read) {
  if (written.kind != read.kind) return "a node of another kind at <" + wideToUtf8(written.name);
  if (written.name != read.name) return shown(written.name) + " read as " + shown(read.name);
  if (written.attributes.size() != read.attributes.size())
    return "the attribute count of <" + wideToUtf8(written.name) + ">";
  for (std::size_t i = 0; i < written.attributes.size(); ++i) {
    const rq::Attribute& a = *written.attributes[i];
    const rq::Attribute& b = *read.attributes[i];
    if (a.name != b.name || !sameValue(written, a.value, b.value))
      return wideToUtf8(a.name) + "=" + shown(a.value) + " read as " + wideToUtf8(b.name) + "=" +
             shown(b.value);
  }
  return std::string();
}

inline std::string compareElements(const rq::XMLElement& written, const rq::XMLElement& read) {
  std::string difference = compareHeads(written, read);
  if (!difference.empty()) return difference;
  const std::vector<Item> expected = items(written);
  const std::vector<Item> actual = items(read);
  if (expected.size() != actual.size())
    return "the children of <" + wideToUtf8(written.name) +
           ">: " + std::to_string(expected.size()) + " read as " + std::to_string(actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Item& e = expected[i];
    const Item& a = actual[i];
    if (!e.element != !a.element)
      return "a text and a node swapped in <" + wideToUtf8(written.name) + ">";
    if (e.element) {
      difference = compareElements(*e.element, *a.element);
      if (!difference.empty()) return difference;
    } else if (a.text != e.text && !(e.mayGainBlank && a.text == e.text + L' ')) {
      return "text " + shown(e.text) + " read as " + shown(a.text);
    }
  }
  return std::string();
}

inline std::string compareLists(const std::vector<std::unique_ptr<rq::XMLElement>>& written,
                                const std::vector<std::unique_ptr<rq::XMLElement>>& read) {
  if (written.size() != read.size())
    return std::to_string(written.size()) + " top-level nodes read as " +
           std::to_string(read.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string difference = compareElements(*written[i], *read[i]);
    if (!difference.empty()) return difference;
  }
  return std::string();
}

}  // namespace roundtrip

/// Empty when `read`, parsed from the escaped rendering of `written`, holds
/// the same declarations, elements, attributes and texts, up to the blanks
/// that the rendering's line ends add; otherwise the first difference.
inline std::string roundTripDifference(const rq::Document& written, const rq::Document& read) {
  const std::string difference = roundtrip::compareLists(written.declarations, read.declarations);
  return difference.empty() ? roundtrip::compareLists(written.nodes, read.nodes) : difference;
}

}  // namespace Testing
}  // namespace Orvan
