/*
 * Searches the document's own nodes in order, so the first of equal names wins.
 */
#include <orvan/widexml/Document.h>

namespace rq {

Document::Document() = default;

Document::~Document() = default;

XMLElement* Document::findElement(const std::wstring& wanted) {
  for (const auto& node : nodes)
    if (node->name == wanted) return node.get();
  return nullptr;
}

const XMLElement* Document::findElement(const std::wstring& wanted) const {
  // The other overload modifies nothing, so the cast is harmless.
  return const_cast<Document*>(this)->findElement(wanted);
}

}  // namespace rq
