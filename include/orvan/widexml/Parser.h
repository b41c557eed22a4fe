// Reading and parsing of small XML files into wide-character documents.
//
// A parser holds one text at a time: `load` replaces it with a file's content
// and `parse` builds a new document from it, from the start each time. The
// model knows elements, attributes, texts, comments and declarations; it
// decodes no entity and reports malformed input by an empty document. A parser
// is used by one thread at a time.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/Document.h>

#include <memory>
#include <string>
#include <utility>

namespace rq {

class ORVAN_API Parser {
 public:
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

  const std::wstring& getText() const { return text; }
  /// Replaces the text, as `load` does with a file's content.
  void setText(std::wstring newText) { text = std::move(newText); }

 private:
  std::wstring text;
};

}  // namespace rq
