/// @file
/// A text node of the wide-character XML document model.
///
/// Threads: a text node is used by one thread at a time, like the document that
/// holds it; it may be destroyed on any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/XMLNode.h>

#include <string>
#include <utility>

namespace rq {

/// A run of text inside an element.
class ORVAN_API XMLText : public XMLNode {
 public:
  /// An empty text.
  XMLText() : XMLNode(TextNode) {}
  /// The text `content`, kept as given.
  explicit XMLText(std::wstring content) : XMLNode(TextNode), text(std::move(content)) {}
  /// Frees the text.
  ~XMLText() override;

  /// The indentation, the text and a line feed.
  std::wstring toString(const std::wstring& indentation) const override;

  /// As parsed: every run of white space folded to one blank; references
  /// decoded only under `Parser::Options::decodeEntities`.
  std::wstring text;
};

}  // namespace rq
