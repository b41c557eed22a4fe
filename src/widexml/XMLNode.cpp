/*
 * Renders a text as the indentation, the unescaped text and a line feed; inner line feeds get no
 * indentation.
 */
#include <orvan/widexml/XMLNode.h>
#include <orvan/widexml/XMLText.h>

namespace rq {

XMLNode::~XMLNode() = default;

XMLText::~XMLText() = default;

std::wstring XMLText::toString(const std::wstring& indentation) const {
  std::wstring out;
  out.reserve(indentation.size() + text.size() + 1);
  out += indentation;
  out += text;
  out += L'\n';
  return out;
}

}  // namespace rq
