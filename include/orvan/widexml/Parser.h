/// @file
/// Reading and parsing of small XML files into wide-character documents.
///
/// A parser holds one text at a time: `load` replaces it with a file's content
/// and `parse` builds a new document from it, from the start each time. The
/// model knows elements, attributes, texts, comments and declarations; it
/// reports malformed input by an empty document, and getError then tells where
/// and why. The forms that take Options read UTF-8, keep line ends, skip a
/// DOCTYPE, take CDATA sections or decode references; without them (or with
/// Options left at their defaults) the parser behaves as it always has and
/// decodes no entity.
///
/// Threads: a parser is used by one thread at a time; different parsers may
/// load and parse on different threads at once. The documents they answer
/// are independent of them (see Document).
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/Document.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rq {

/// Loads a file or takes a text, and parses it into a Document.
class ORVAN_API Parser {
 public:
  /// How a file is read and a text parsed; every option is off by default.
  struct Options {
    /// `load` decodes the file as UTF-8 (a leading byte-order mark is
    /// skipped) instead of widening each byte. A file that is no valid UTF-8
    /// is not loaded: `load` answers false after writing "Invalid UTF-8 in
    /// file: ", the path, " at byte offset " and the offset (from 0, in the
    /// file) of the first byte of the first ill-formed sequence.
    bool utf8 = false;
    /// `load` keeps each line feed (a carriage return directly before one
    /// still goes), so that text and values spanning lines keep their breaks
    /// and a text's line feeds fold to a blank like other white space.
    bool keepLineEnds = false;
    /// `parse` skips a document type declaration ("<!DOCTYPE ...>") before
    /// the root element, its internal subset in brackets included.
    bool allowDoctype = false;
    /// `parse` makes each CDATA section ("<![CDATA[...]]>") inside an element
    /// a text node holding the section's content unchanged (no folding).
    bool allowCdata = false;
    /// `parse` replaces, in texts and in the attribute values of elements,
    /// the five predefined entities ("&amp;", "&lt;", "&gt;", "&quot;",
    /// "&apos;") and decimal and hexadecimal character references ("&#233;",
    /// "&#xE9;") by the characters they stand for. A decoded character is
    /// kept as it is: white space that a reference brings is not folded. A
    /// character above U+FFFF is stored as `utf8` stores it (a surrogate pair
    /// where wchar_t has 16 bits). A reference to a character outside XML's
    /// Char production, a malformed reference or any other entity (one that a
    /// skipped DOCTYPE declares included; no entity is ever read from a file)
    /// makes the document empty, with getError telling where and why; one cut
    /// short by the end of the text ends it too early. CDATA sections,
    /// comments and declarations (processing instructions) are not decoded.
    bool decodeEntities = false;
  };

  /// Where and why the last `parse` failed.
  struct Error {
    /// 1-based line and column (in characters) of the failure in the file as
    /// it was on disk: the line feeds that `load` dropped are counted. Both 0
    /// when the last parse succeeded or none has run.
    int line = 0;
    /// See `line`.
    int column = 0;
    /// A short reason, such as "expected '>' after attribute value"; empty
    /// when there was no failure.
    std::string reason;
  };

  /// Reads the whole file into the text: each byte becomes the wide character
  /// of the same value (the file is not decoded), every line feed is dropped
  /// together with one carriage return directly before it, and the lines are
  /// joined with nothing between them. A lone carriage return stays. Answers
  /// false when the file cannot be opened or read, after writing "Unable to
  /// open and read file: " with the path (UTF-8) and a line feed to standard
  /// output; the text is then unchanged. The file is opened for reading only,
  /// without keeping others from reading or writing it.
  [[nodiscard]] bool load(const std::wstring& path);

  /// Parses the text into a new document, never null. Malformed text gives an
  /// empty document; so does text that ends inside a start tag or a
  /// declaration. Text that ends inside an element's content (an element
  /// never closed), a text node, a comment or a quoted value throws
  /// std::out_of_range("invalid string position"). Documents nested
  /// arbitrarily deep are parsed without recursion.
  std::unique_ptr<Document> parse();

  /// After a `parse` that gave an empty document for malformed text, or threw
  /// std::out_of_range, where and why it failed; line 0 and no reason after a
  /// parse that succeeded (an empty text included).
  const Error& getError() const { return error; }

  /// The text that the next `parse` reads: a loaded file's content, widened
  /// byte by byte unless it was decoded, or the text given to setText.
  const std::wstring& getText() const;
  /// Replaces the text, as `load` does with a file's content. Error lines are
  /// then counted by the line feeds in the text itself.
  void setText(std::wstring newText);

  /// `load` under the given options; with default options the same as the
  /// form without them.
  [[nodiscard]] bool load(const std::wstring& path, const Options& options);
  /// `parse` under the given options; with default options the same as the
  /// form without them.
  std::unique_ptr<Document> parse(const Options& options);

 private:
  /// The text, unless `textInBytes`.
  mutable std::wstring text;
  /// When `textInBytes`, the text that `load` read without decoding, one byte
  /// per character: it is parsed as it is, at a quarter of the memory, and
  /// widened into `text` only when `getText` asks for it.
  mutable std::string bytes;
  mutable bool textInBytes = false;
  /// For each line feed that `load` dropped, in order, the index in `text` of
  /// the character that followed it.
  std::vector<std::size_t> droppedLineFeeds;
  Error error;
};

}  // namespace rq
