#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <memory>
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
///
/// The text's terminating null character (a std::wstring always has one)
/// serves as a sentinel: it belongs to no character class and matches no
/// character of a literal, so the loops that advance while in a class, and
/// the comparisons with literals, stop at the end without comparing the
/// position with it. A null character inside the text is told apart from the
/// terminator by its position where that matters.
class Scanner {
 public:
  explicit Scanner(const std::wstring& text) : p(text.c_str()), end(text.c_str() + text.size()) {}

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
      if (*p == L'<' && !startsWith(L"<?")) {
        auto element = parseElement();
        if (!element) return std::make_unique<Document>();
        document->nodes.push_back(std::move(element));
      }
      if (p == end) return document;
      if (p == before) return std::make_unique<Document>();  // stray text
    }
  }

 private:
  /// An element whose start tag has been read and whose end tag has not.
  struct OpenElement {
    XMLElement* element;
    /// Where its children begin in `pendingChildren`.
    std::size_t firstChild;
  };

  /// Advances past the characters of the class. The position is kept in a
  /// local for the loop: as a member it would be read and written back at
  /// every character.
  void skipClass(detail::CharacterClass characterClass) {
    const wchar_t* q = p;
    while (isIn(*q, characterClass)) ++q;
    p = q;
  }

  void skipSpace() { skipClass(detail::Space); }

  /// Each character matched before a mismatch is no terminator, so the
  /// comparison never reads beyond it.
  template <std::size_t N>
  bool startsWith(const wchar_t (&literal)[N]) const {
    for (std::size_t i = 0; i + 1 < N; ++i)
      if (p[i] != literal[i]) return false;
    return true;
  }

  /// The name at the position (empty when there is none), read past.
  std::wstring_view readName() {
    const wchar_t* const start = p;
    skipClass(detail::NameCharacter);
    return {start, static_cast<std::size_t>(p - start)};
  }

  /// name, optional blanks, "=", optional blanks, and a double-quoted value,
  /// appended to `pendingAttributes`.
  bool parseAttribute() {
    const std::wstring_view name = readName();
    if (name.empty()) return false;
    skipSpace();
    if (*p != L'=') return false;
    ++p;
    skipSpace();
    if (*p != L'"') return false;
    ++p;
    const wchar_t* const close = std::wmemchr(p, L'"', static_cast<std::size_t>(end - p));
    if (!close) endedEarly();
    pendingAttributes.push_back(
        std::make_unique<Attribute>(std::wstring(name), std::wstring(p, close)));
    p = close + 1;
    return true;
  }

  /// Moves the attributes gathered since the tag began to `element`.
  void takeAttributes(XMLElement& element) {
    element.attributes.assign(std::make_move_iterator(pendingAttributes.begin()),
                              std::make_move_iterator(pendingAttributes.end()));
    pendingAttributes.clear();
  }

  /// Moves the children gathered since the start tag of `openElement` to it.
  void takeChildren(const OpenElement& openElement) {
    const auto first =
        pendingChildren.begin() + static_cast<std::ptrdiff_t>(openElement.firstChild);
    openElement.element->children.assign(std::make_move_iterator(first),
                                         std::make_move_iterator(pendingChildren.end()));
    pendingChildren.erase(first, pendingChildren.end());
  }

  /// At "<?": the declaration up to and including "?>", or null.
  std::unique_ptr<XMLElement> parseDeclaration() {
    p += 2;
    skipSpace();
    auto declaration = std::make_unique<XMLElement>(DeclarationNode);
    declaration->name = std::wstring(readName());
    if (declaration->name.empty()) return nullptr;
    pendingAttributes.clear();
    for (;;) {
      skipSpace();
      if (startsWith(L"?>")) {
        p += 2;
        takeAttributes(*declaration);
        return declaration;
      }
      if (!parseAttribute()) return nullptr;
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
    element->name = std::wstring(readName());
    if (element->name.empty()) return TagResult::Failed;
    pendingAttributes.clear();
    for (;;) {
      skipSpace();
      if (*p == L'>') {
        ++p;
        takeAttributes(*element);
        result = std::move(element);
        return TagResult::Open;
      }
      if (startsWith(L"/>")) {
        p += 2;
        takeAttributes(*element);
        result = std::move(element);
        return TagResult::Complete;
      }
      if (!parseAttribute()) return TagResult::Failed;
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

  /// Advances to the next "<" or white space, or to the end.
  void skipPlainText() {
    const wchar_t* q = p;
    for (;;) {
      while (!isIn(*q, detail::TextStop)) ++q;
      if (*q != L'\0' || q == end) break;
      ++q;  // a null character of the text itself
    }
    p = q;
  }

  /// A text up to the next "<", each run of white space folded to one blank.
  /// As long as every run is a single blank, which folds to itself, the text
  /// is taken straight from the input; from the first other run on, it is
  /// folded into `textBuffer`. Either way the node's text is allocated once,
  /// at its final size.
  std::unique_ptr<XMLText> parseText() {
    const wchar_t* const start = p;
    for (;;) {
      skipPlainText();
      if (p == end) endedEarly();
      if (*p == L'<') return std::make_unique<XMLText>(std::wstring(start, p));
      if (*p != L' ' || isIn(p[1], detail::Space)) break;
      ++p;
    }
    textBuffer.assign(start, p);
    for (;;) {
      skipSpace();
      textBuffer.push_back(L' ');
      const wchar_t* const run = p;
      skipPlainText();
      textBuffer.append(run, p);
      if (p == end) endedEarly();
      if (*p == L'<') break;
    }
    return std::make_unique<XMLText>(std::wstring(textBuffer));
  }

  /// At "<": an element with its whole content, or a comment; null on failure.
  std::unique_ptr<XMLElement> parseElement() {
    std::unique_ptr<XMLElement> root;
    const TagResult rootResult = parseTag(root);
    if (rootResult == TagResult::Failed) return nullptr;
    if (rootResult == TagResult::Complete) return root;

    // Every node parsed so far is owned by the root or by `pendingChildren`,
    // so a failure or an exception destroys it all; `open` only points into
    // them.
    open.clear();
    pendingChildren.clear();
    open.push_back({root.get(), 0});
    while (!open.empty()) {
      skipSpace();
      if (p == end) endedEarly();
      if (*p != L'<') {
        pendingChildren.push_back(parseText());
        continue;
      }
      if (p[1] == L'/') {
        p += 2;
        if (!parseEndTag(*open.back().element)) return nullptr;
        takeChildren(open.back());
        open.pop_back();
        continue;
      }
      std::unique_ptr<XMLElement> child;
      const TagResult childResult = parseTag(child);
      if (childResult == TagResult::Failed) return nullptr;
      XMLElement* const added = child.get();
      pendingChildren.push_back(std::move(child));
      if (childResult == TagResult::Open) open.push_back({added, pendingChildren.size()});
    }
    return root;
  }

  const wchar_t* p;
  const wchar_t* const end;
  std::vector<OpenElement> open;
  // Children and attributes are gathered here first and handed to their
  // element in one piece, so that each element's lists are allocated once at
  // their final size instead of growing one entry at a time. The open
  // elements' children follow one another, the innermost last.
  std::vector<std::unique_ptr<XMLNode>> pendingChildren;
  std::vector<std::unique_ptr<Attribute>> pendingAttributes;
  /// The text being folded, reused from one text node to the next.
  std::wstring textBuffer;
};

}  // namespace

std::unique_ptr<Document> Parser::parse() {
  if (text.empty()) return std::make_unique<Document>();
  return Scanner(text).parseDocument();
}

}  // namespace rq
