#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "widexml/CharacterClasses.h"

namespace rq {

namespace {

using detail::isIn;

/// Text that ends where more is required (inside an element's content, a
/// text, a comment or a quoted value).
[[noreturn]] void endedEarly() { throw std::out_of_range("invalid string position"); }

/// What parsing a tag that starts with "<" gave.
enum class TagResult {
  Failed,
  /// A comment or a self-closing element: nothing follows that belongs to it.
  Complete,
  /// A start tag ended by ">": the element's content follows.
  Open,
};

/// One pass over the text, from the first character to the last, with the
/// open elements on a stack of their own rather than on the call stack.
class Scanner {
 public:
  explicit Scanner(const std::wstring& text) : p(text.data()), end(text.data() + text.size()) {}

  std::unique_ptr<Document> parseDocument() {
    auto document = std::make_unique<Document>();
    for (;;) {
      skipSpace();
      if (p == end) return document;
      const wchar_t* const before = p;
      if (startsWith(L"<?")) {
        auto declaration = parseDeclaration();
        if (!declaration) return std::make_unique<Document>();
        document->declarations.push_back(std::move(declaration));
      }
      // A declaration that follows another at once goes round the loop again
      // rather than being taken for an element.
      if (p != end && *p == L'<' && !startsWith(L"<?")) {
        auto element = parseElement();
        if (!element) return std::make_unique<Document>();
        document->nodes.push_back(std::move(element));
      }
      if (p == end) return document;
      if (p == before) return std::make_unique<Document>();  // stray text
    }
  }

 private:
  void skipSpace() {
    while (p != end && isIn(*p, detail::Space)) ++p;
  }

  template <std::size_t N>
  bool startsWith(const wchar_t (&literal)[N]) const {
    constexpr std::size_t length = N - 1;
    return static_cast<std::size_t>(end - p) >= length && std::equal(literal, literal + length, p);
  }

  bool readName(std::wstring& name) {
    const wchar_t* const start = p;
    while (p != end && isIn(*p, detail::NameCharacter)) ++p;
    name.assign(start, p);
    return p != start;
  }

  /// name, optional blanks, "=", optional blanks, and a double-quoted value.
  bool parseAttribute(std::vector<std::unique_ptr<Attribute>>& attributes) {
    auto attribute = std::make_unique<Attribute>();
    if (!readName(attribute->name)) return false;
    skipSpace();
    if (p == end || *p != L'=') return false;
    ++p;
    skipSpace();
    if (p == end || *p != L'"') return false;
    ++p;
    const wchar_t* const close = std::wmemchr(p, L'"', static_cast<std::size_t>(end - p));
    if (!close) endedEarly();
    attribute->value.assign(p, close);
    p = close + 1;
    attributes.push_back(std::move(attribute));
    return true;
  }

  /// At "<?": the declaration up to and including "?>", or null.
  std::unique_ptr<XMLElement> parseDeclaration() {
    p += 2;
    skipSpace();
    auto declaration = std::make_unique<XMLElement>(DeclarationNode);
    if (!readName(declaration->name)) return nullptr;
    for (;;) {
      skipSpace();
      if (startsWith(L"?>")) {
        p += 2;
        return declaration;
      }
      if (!parseAttribute(declaration->attributes)) return nullptr;
    }
  }

  /// At "<": a comment, or an element's start tag with its attributes.
  TagResult parseTag(std::unique_ptr<XMLElement>& result) {
    ++p;
    if (startsWith(L"!--")) {
      p += 3;
      const std::size_t close =
          std::wstring_view(p, static_cast<std::size_t>(end - p)).find(L"-->");
      if (close == std::wstring_view::npos) endedEarly();
      p += close + 3;
      skipSpace();
      result = std::make_unique<XMLElement>(CommentNode);
      return TagResult::Complete;
    }
    skipSpace();
    auto element = std::make_unique<XMLElement>(ElementNode);
    if (!readName(element->name)) return TagResult::Failed;
    for (;;) {
      skipSpace();
      if (p != end && *p == L'>') {
        ++p;
        result = std::move(element);
        return TagResult::Open;
      }
      if (startsWith(L"/>")) {
        p += 2;
        result = std::move(element);
        return TagResult::Complete;
      }
      if (!parseAttribute(element->attributes)) return TagResult::Failed;
    }
  }

  /// After "</": the element's own name followed at once by ">".
  bool parseEndTag(const XMLElement& element) {
    const std::wstring& name = element.name;
    const std::size_t available = static_cast<std::size_t>(end - p);
    const std::size_t compared = std::min(available, name.size());
    if (!std::equal(p, p + compared, name.data())) return false;
    if (available < name.size() + 1) endedEarly();
    if (p[name.size()] != L'>') return false;
    p += name.size() + 1;
    return true;
  }

  /// A text up to the next "<", each run of white space folded to one blank.
  void parseText(XMLElement& parent) {
    auto node = std::make_unique<XMLText>();
    std::wstring& text = node->text;
    for (;;) {
      const wchar_t* const start = p;
      while (p != end && !isIn(*p, detail::TextStop)) ++p;
      text.append(start, p);
      if (p == end) endedEarly();
      if (*p == L'<') break;
      while (p != end && isIn(*p, detail::Space)) ++p;
      text.push_back(L' ');
    }
    parent.children.push_back(std::move(node));
  }

  /// At "<": an element with its whole content, or a comment; null on failure.
  std::unique_ptr<XMLElement> parseElement() {
    std::unique_ptr<XMLElement> root;
    const TagResult rootResult = parseTag(root);
    if (rootResult == TagResult::Failed) return nullptr;
    if (rootResult == TagResult::Complete) return root;

    // The root owns everything parsed so far, so a failure or an exception
    // destroys it all; `open` only points into it.
    open.clear();
    open.push_back(root.get());
    while (!open.empty()) {
      skipSpace();
      if (p == end) endedEarly();
      if (*p != L'<') {
        parseText(*open.back());
        continue;
      }
      if (p + 1 != end && p[1] == L'/') {
        p += 2;
        if (!parseEndTag(*open.back())) return nullptr;
        open.pop_back();
        continue;
      }
      std::unique_ptr<XMLElement> child;
      const TagResult childResult = parseTag(child);
      if (childResult == TagResult::Failed) return nullptr;
      XMLElement* const added = child.get();
      open.back()->children.push_back(std::move(child));
      if (childResult == TagResult::Open) open.push_back(added);
    }
    return root;
  }

  const wchar_t* p;
  const wchar_t* const end;
  std::vector<XMLElement*> open;
};

}  // namespace

std::unique_ptr<Document> Parser::parse() {
  if (text.empty()) return std::make_unique<Document>();
  return Scanner(text).parseDocument();
}

}  // namespace rq
