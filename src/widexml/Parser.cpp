#include <orvan/widexml/Parser.h>
#include <orvan/text/Utf8.h>
#include <orvan/widexml/XMLText.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/Utf8Decode.h"
#include "widexml/CharacterClasses.h"
#include "widexml/References.h"

namespace rq {

namespace {

using detail::isIn;

/// The first `c` in [from, to), or null.
const unsigned char* findCharacter(const unsigned char* from, const unsigned char* to,
                                   unsigned char c) {
  return static_cast<const unsigned char*>(
      std::memchr(from, c, static_cast<std::size_t>(to - from)));
}
const wchar_t* findCharacter(const wchar_t* from, const wchar_t* to, wchar_t c) {
  return std::wmemchr(from, c, static_cast<std::size_t>(to - from));
}

/// Appends [from, to) to `out`. A string's assign and append from a range of
/// another character type build a temporary string first; a string built
/// from the range, as names and values are, is allocated once.
void appendCharacters(std::wstring& out, const wchar_t* from, const wchar_t* to) {
  out.append(from, to);
}
void appendCharacters(std::wstring& out, const unsigned char* from, const unsigned char* to) {
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(to - from));
  for (; from != to; ++from) out[at++] = static_cast<wchar_t>(*from);
}

/// The first occurrence of the literal in [from, to), or null.
template <class Char, std::size_t N>
const Char* findLiteral(const Char* from, const Char* to, const char (&literal)[N]) {
  constexpr std::size_t length = N - 1;
  while (static_cast<std::size_t>(to - from) >= length) {
    const Char* const first = findCharacter(from, to - length + 1, Char(literal[0]));
    if (!first) return nullptr;
    if (std::equal(literal + 1, literal + length, first + 1)) return first;
    from = first + 1;
  }
  return nullptr;
}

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
template <class Char>
class Scanner {
 public:
  Scanner(const Char* text, std::size_t size, const Parser::Options& options)
      : p(text),
        end(text + size),
        allowDoctype(options.allowDoctype),
        allowCdata(options.allowCdata),
        decodeEntities(options.decodeEntities),
        textStop(options.decodeEntities ? detail::TextOrReferenceStop : detail::TextStop) {}

  /// Where and why parsing failed: set by every failure, before the empty
  /// document is answered or the early-end error thrown.
  const Char* failedAt = nullptr;

  /// The reason of the failure, with the element's name in place of "%s".
  std::string describeFailure() const {
    std::string text = reason ? reason : "";
    const std::size_t name = text.find("%s");
    if (name != std::string::npos) text.replace(name, 2, Orvan::Core::wideToUtf8(reasonName));
    return text;
  }

  std::unique_ptr<Document> parseDocument() {
    auto document = std::make_unique<Document>();
    for (;;) {
      skipSpace();
      if (p == end) return document;
      const Char* const before = p;
      if (startsWith("<?")) {
        auto declaration = parseDeclaration();
        if (!declaration) return std::make_unique<Document>();
        document->declarations.push_back(std::move(declaration));
      }
      if (allowDoctype && startsWith("<!DOCTYPE")) {
        if (!skipDoctype()) return std::make_unique<Document>();
        continue;
      }
      // A declaration that follows another at once goes round the loop again
      // rather than being taken for an element.
      if (*p == L'<' && !startsWith("<?")) {
        auto element = parseElement();
        if (!element) return std::make_unique<Document>();
        document->nodes.push_back(std::move(element));
      }
      if (p == end) return document;
      if (p == before) {
        fail(p, "text outside the root element");
        return std::make_unique<Document>();
      }
    }
  }

 private:
  /// An element whose start tag has been read and whose end tag has not.
  struct OpenElement {
    XMLElement* element;
    /// Where its children begin in `pendingChildren`.
    std::size_t firstChild;
  };

  /// Notes where and why parsing failed; answers false for the caller to
  /// pass on.
  bool fail(const Char* at, const char* why) {
    failedAt = at;
    reason = why;
    return false;
  }
  /// The same for a reason that names an element ("%s" in `why`).
  bool fail(const Char* at, const char* why, const std::wstring& name) {
    reasonName = name;
    return fail(at, why);
  }

  /// Text that ends where more is required (inside an element's content, a
  /// text, a comment or a quoted value).
  [[noreturn]] void endedEarly(const char* why) {
    fail(end, why);
    throw std::out_of_range("invalid string position");
  }

  /// The innermost open element is not closed where the text ends.
  [[noreturn]] void endedInsideElement() {
    fail(end, notClosed, open.back().element->name);
    throw std::out_of_range("invalid string position");
  }

  static constexpr const char* notClosed = "element <%s> not closed";

  /// Why there is no element name after a "<" at the position.
  const char* missingElementName() const {
    if (startsWith("!DOCTYPE"))
      return allowDoctype ? "DOCTYPE inside an element" : "DOCTYPE not allowed";
    if (startsWith("![CDATA["))
      return allowCdata ? "CDATA section outside an element" : "CDATA section not allowed";
    return "expected an element name";
  }

  /// At "<!DOCTYPE": skips the declaration up to its closing ">", passing over
  /// quoted literals, comments and the bracketed internal subset, in which a
  /// ">" does not end it.
  bool skipDoctype() {
    const Char* const start = p;
    bool inSubset = false;
    for (p += 9; p != end; ++p) {
      if (*p == L'"' || *p == L'\'') {
        const Char* const close = findCharacter(p + 1, end, *p);
        if (!close) break;
        p = close;
      } else if (inSubset && startsWith("<!--")) {
        const Char* const close = findLiteral(p + 4, end, "-->");
        if (!close) break;
        p = close + 2;
      } else if (*p == L'[') {
        inSubset = true;
      } else if (*p == L']') {
        inSubset = false;
      } else if (*p == L'>' && !inSubset) {
        ++p;
        return true;
      }
    }
    p = start;
    return fail(end, "DOCTYPE not closed");
  }

  /// Advances past the characters of the class. The position is kept in a
  /// local for the loop: as a member it would be read and written back at
  /// every character.
  void skipClass(detail::CharacterClass characterClass) {
    const Char* q = p;
    while (isIn(*q, characterClass)) ++q;
    p = q;
  }

  void skipSpace() { skipClass(detail::Space); }

  /// Each character matched before a mismatch is no terminator, so the
  /// comparison never reads beyond it.
  template <std::size_t N>
  bool startsWith(const char (&literal)[N]) const {
    for (std::size_t i = 0; i + 1 < N; ++i)
      if (p[i] != literal[i]) return false;
    return true;
  }

  /// The name at the position (empty when there is none), read past.
  std::basic_string_view<Char> readName() {
    const Char* const start = p;
    skipClass(detail::NameCharacter);
    return {start, static_cast<std::size_t>(p - start)};
  }

  /// name, optional blanks, "=", optional blanks, and a double-quoted value,
  /// appended to `pendingAttributes`.
  /// `noName` is the reason given when no name is found. References are
  /// decoded when `decode` (an element's attribute) and the option ask for it:
  /// a declaration is a processing instruction, which XML does not read.
  bool parseAttribute(const char* noName, bool decode) {
    const std::basic_string_view<Char> name = readName();
    if (name.empty()) return fail(p, noName);
    skipSpace();
    if (*p != L'=') return fail(p, "expected '=' after attribute name");
    ++p;
    skipSpace();
    if (*p != L'"') return fail(p, "expected '\"' to open attribute value");
    ++p;
    const Char* const close = findCharacter(p, end, Char('"'));
    if (!close) endedEarly("attribute value not closed");
    if (decode && decodeEntities) {
      const Char* const reference = findCharacter(p, close, Char('&'));
      if (reference) return parseDecodedValue(name, reference, close);
    }
    addAttribute(name, std::wstring(p, close));
    p = close + 1;
    return true;
  }

  /// Gathers an attribute of the tag being read.
  void addAttribute(std::basic_string_view<Char> name, std::wstring value) {
// GCC 12 at -O3 for mingw-w64 reports the moved strings as maybe
// uninitialised inside the inlined string move; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    pendingAttributes.push_back(
        std::make_unique<Attribute>(std::wstring(name.begin(), name.end()), std::move(value)));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  }

  /// The rest of `parseAttribute` for a value, from the position to `close`,
  /// whose first reference is at `reference`: decoded into `valueBuffer`
  /// first. Kept out of line, so that `parseAttribute` stays small enough to
  /// be inlined into the loops that call it.
  [[gnu::noinline]] bool parseDecodedValue(std::basic_string_view<Char> name, const Char* reference,
                                           const Char* close) {
    valueBuffer.clear();
    do {
      appendCharacters(valueBuffer, p, reference);
      p = reference;
      if (!appendReference(valueBuffer, close)) return false;
      reference = findCharacter(p, close, Char('&'));
    } while (reference);
    appendCharacters(valueBuffer, p, close);
    addAttribute(name, valueBuffer);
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
    const std::basic_string_view<Char> name = readName();
    declaration->name = std::wstring(name.begin(), name.end());
    if (declaration->name.empty()) {
      fail(p, "expected a declaration name");
      return nullptr;
    }
    pendingAttributes.clear();
    for (;;) {
      skipSpace();
      if (startsWith("?>")) {
        p += 2;
        takeAttributes(*declaration);
        return declaration;
      }
      if (p == end) {
        fail(p, "declaration not closed");
        return nullptr;
      }
      if (!parseAttribute("expected '?>' after declaration", false)) return nullptr;
    }
  }

  /// At "<": a comment, or an element's start tag with its attributes.
  TagResult parseTag(std::unique_ptr<XMLElement>& result) {
    ++p;
    if (startsWith("!--")) {
      p += 3;
      const Char* const close = findLiteral(p, end, "-->");
      if (!close) endedEarly("comment not closed");
      p = close + 3;
      skipSpace();
      result = std::make_unique<XMLElement>(CommentNode);
      return TagResult::Complete;
    }
    skipSpace();
    auto element = std::make_unique<XMLElement>(ElementNode);
    const std::basic_string_view<Char> name = readName();
    element->name = std::wstring(name.begin(), name.end());
    if (element->name.empty()) {
      fail(p, missingElementName());
      return TagResult::Failed;
    }
    pendingAttributes.clear();
    for (;;) {
      skipSpace();
      if (*p == L'>') {
        ++p;
        takeAttributes(*element);
        result = std::move(element);
        return TagResult::Open;
      }
      if (startsWith("/>")) {
        p += 2;
        takeAttributes(*element);
        result = std::move(element);
        return TagResult::Complete;
      }
      if (p == end) {
        fail(p, "start tag <%s> not closed", element->name);
        return TagResult::Failed;
      }
      if (!parseAttribute(pendingAttributes.empty() ? "expected '>' after element name"
                                                    : "expected '>' after attribute value",
                          true))
        return TagResult::Failed;
    }
  }

  /// After "</": the element's own name followed at once by ">".
  bool parseEndTag(const XMLElement& element) {
    const std::wstring& name = element.name;
    const std::size_t available = static_cast<std::size_t>(end - p);
    const std::size_t compared = std::min(available, name.size());
    if (!std::equal(p, p + compared, name.data())) return fail(p - 2, notClosed, name);
    if (available < name.size() + 1) endedInsideElement();
    if (p[name.size()] != L'>') return fail(p + name.size(), "expected '>' after end tag name");
    p += name.size() + 1;
    return true;
  }

  /// At "&": appends the character that the reference stands for to `out`
  /// and reads past it. `limit` is where the text or value that holds the
  /// reference ends. False, with the failure noted, for a malformed
  /// reference, an unknown entity or a character that XML does not allow; a
  /// text that ends inside a reference ends too early.
  bool appendReference(std::wstring& out, const Char* limit) {
    const Char* const at = p;
    const detail::Reference<Char> reference = detail::readReference(at, limit);
    switch (reference.outcome) {
      case detail::ReferenceOutcome::Decoded:
        Orvan::Core::appendCodePoint(out, reference.character);
        p = reference.next;
        return true;
      case detail::ReferenceOutcome::UnknownEntity:
        return fail(at, "unknown entity &%s;", std::wstring(at + 1, reference.next - 1));
      case detail::ReferenceOutcome::NotAllowed:
        return fail(at, "character reference &%s; not allowed in XML",
                    std::wstring(at + 1, reference.next - 1));
      case detail::ReferenceOutcome::MalformedEntity:
        if (reference.next == end) endedInsideElement();
        return fail(at, "malformed entity reference");
      case detail::ReferenceOutcome::MalformedCharacter:
        if (reference.next == end) endedInsideElement();
        return fail(at, "malformed character reference");
    }
    return fail(at, "malformed entity reference");
  }

  /// Advances to the next "<" or white space, or to the end; when references
  /// are decoded, also to the next "&".
  void skipPlainText() {
    const detail::CharacterClass stop = textStop;
    const Char* q = p;
    for (;;) {
      while (!isIn(*q, stop)) ++q;
      if (*q != L'\0' || q == end) break;
      ++q;  // a null character of the text itself
    }
    p = q;
  }

  /// A text up to the next "<", each run of white space folded to one blank
  /// and, when references are decoded, each reference replaced by its
  /// character (never folded: "&#32;&#32;" gives two blanks). As long as every
  /// run is a single blank, which folds to itself, the text is taken straight
  /// from the input; from the first other run or reference on, it is built in
  /// `textBuffer`. Either way the node's text is allocated once, at its final
  /// size. Null when a reference fails.
  std::unique_ptr<XMLText> parseText() {
    const Char* const start = p;
    for (;;) {
      skipPlainText();
      if (p == end) endedInsideElement();
      if (*p == L'<') return std::make_unique<XMLText>(std::wstring(start, p));
      if (*p != L' ' || isIn(p[1], detail::Space)) break;
      ++p;
    }
    textBuffer.clear();
    appendCharacters(textBuffer, start, p);
    for (;;) {
      if (*p == L'&') {
        if (!appendReference(textBuffer, end)) return nullptr;
      } else {
        skipSpace();
        textBuffer.push_back(L' ');
      }
      const Char* const run = p;
      skipPlainText();
      appendCharacters(textBuffer, run, p);
      if (p == end) endedInsideElement();
      if (*p == L'<') break;
    }
    return std::make_unique<XMLText>(std::wstring(textBuffer));
  }

  /// At "<![CDATA[": the section's content as a text node, unchanged.
  std::unique_ptr<XMLText> parseCdata() {
    const Char* const content = p + 9;
    const Char* const close = findLiteral(content, end, "]]>");
    if (!close) endedEarly("CDATA section not closed");
    p = close + 3;
    return std::make_unique<XMLText>(std::wstring(content, close));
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
      if (p == end) endedInsideElement();
      if (*p != L'<') {
        std::unique_ptr<XMLText> text = parseText();
        if (!text) return nullptr;
        pendingChildren.push_back(std::move(text));
        continue;
      }
      if (p[1] == L'/') {
        p += 2;
        if (!parseEndTag(*open.back().element)) return nullptr;
        takeChildren(open.back());
        open.pop_back();
        continue;
      }
      if (p[1] == L'!' && allowCdata && startsWith("<![CDATA[")) {
        pendingChildren.push_back(parseCdata());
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

  const Char* p;
  const Char* const end;
  const bool allowDoctype;
  const bool allowCdata;
  const bool decodeEntities;
  /// Where plain text stops: decided once, so that the scan of a text does
  /// not ask the option at every character.
  const detail::CharacterClass textStop;
  const char* reason = nullptr;
  std::wstring reasonName;
  std::vector<OpenElement> open;
  // Children and attributes are gathered here first and handed to their
  // element in one piece, so that each element's lists are allocated once at
  // their final size instead of growing one entry at a time. The open
  // elements' children follow one another, the innermost last.
  std::vector<std::unique_ptr<XMLNode>> pendingChildren;
  std::vector<std::unique_ptr<Attribute>> pendingAttributes;
  /// The text being folded, reused from one text node to the next.
  std::wstring textBuffer;
  /// A value being decoded, reused from one attribute to the next.
  std::wstring valueBuffer;
};

}  // namespace

std::unique_ptr<Document> Parser::parse() { return parse(Options()); }

namespace {

/// The line and column of the character at `index` of the text, and the
/// reason.
template <class Char>
Parser::Error locate(const Char* text, std::size_t index,
                     const std::vector<std::size_t>& droppedLineFeeds, std::string reason) {
  // A line begins after each line feed the text holds and at each place where
  // `load` dropped one.
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (text[i] == L'\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const auto dropped = std::upper_bound(droppedLineFeeds.begin(), droppedLineFeeds.end(), index);
  line += static_cast<std::size_t>(dropped - droppedLineFeeds.begin());
  if (dropped != droppedLineFeeds.begin()) lineStart = std::max(lineStart, dropped[-1]);
  // Columns count characters: where wchar_t has 16 bits, a surrogate pair is
  // one.
  std::size_t column = index - lineStart + 1;
  if (sizeof(Char) == 2)
    for (std::size_t i = lineStart; i < index; ++i)
      if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) --column;
  Parser::Error error;
  error.line = static_cast<int>(line);
  error.column = static_cast<int>(column);
  error.reason = std::move(reason);
  return error;
}

template <class Char>
std::unique_ptr<Document> parseCharacters(const Char* text, std::size_t size,
                                          const Parser::Options& options,
                                          const std::vector<std::size_t>& droppedLineFeeds,
                                          Parser::Error& error) {
  if (size == 0) return std::make_unique<Document>();
  Scanner<Char> scanner(text, size, options);
  std::unique_ptr<Document> document;
  try {
    document = scanner.parseDocument();
  } catch (const std::out_of_range&) {
    error = locate(text, static_cast<std::size_t>(scanner.failedAt - text), droppedLineFeeds,
                   scanner.describeFailure());
    throw;
  }
  if (scanner.failedAt)
    error = locate(text, static_cast<std::size_t>(scanner.failedAt - text), droppedLineFeeds,
                   scanner.describeFailure());
  return document;
}

}  // namespace

std::unique_ptr<Document> Parser::parse(const Options& options) {
  error = Error();
  if (textInBytes)
    return parseCharacters(reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size(),
                           options, droppedLineFeeds, error);
  return parseCharacters(text.c_str(), text.size(), options, droppedLineFeeds, error);
}

const std::wstring& Parser::getText() const {
  if (textInBytes) {
    const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
    text = std::wstring(first, first + bytes.size());
    std::string().swap(bytes);
    textInBytes = false;
  }
  return text;
}

void Parser::setText(std::wstring newText) {
  text = std::move(newText);
  std::string().swap(bytes);
  textInBytes = false;
  droppedLineFeeds.clear();
}

}  // namespace rq
