// A text node of the wide-character XML document model.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/XMLNode.h>

#include <string>
#include <utility>

namespace rq {

class ORVAN_API XMLText : public XMLNode {
 public:
  XMLText() : XMLNode(TextNode) {}
  explicit XMLText(std::wstring content) : XMLNode(TextNode), text(std::move(content)) {}
  ~XMLText() override;

  /// The indentation, the text and a line feed.
  std::wstring toString(const std::wstring& indentation) const override;

  /// As parsed: every run of white space folded to one blank; references
  /// decoded only under `Parser::Options::decodeEntities`.
  std::wstring text;
};

}  // namespace rq
