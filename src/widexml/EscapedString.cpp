/*
 * Renders a node as escaped text, choosing the way by its dynamic type.
 */
#include <orvan/widexml/EscapedString.h>

#include <orvan/widexml/XMLElement.h>
#include <orvan/widexml/XMLText.h>

#include "widexml/Escaping.h"
#include "widexml/Rendering.h"

namespace rq {

std::wstring toEscapedString(const XMLNode& node, const std::wstring& indentation) {
  std::wstring out;
  if (const auto* element = dynamic_cast<const XMLElement*>(&node)) {
    detail::renderElement(out, *element, indentation, detail::Values::Escaped);
  } else if (const auto* text = dynamic_cast<const XMLText*>(&node)) {
    // Added unescaped: escaping would turn its blanks into references.
    out += indentation;
    detail::appendEscapedText(out, text->text);
    out += L'\n';
  } else {
    // Other kinds of node render themselves, with no escaping added here.
    out = node.toString(indentation);
  }
  return out;
}

}  // namespace rq
