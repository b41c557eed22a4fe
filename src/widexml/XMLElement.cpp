#include <orvan/widexml/XMLElement.h>

#include <cstddef>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "widexml/Rendering.h"

namespace rq {

namespace {

/// The node as an element with children, or null for a text, an element
/// without children or any node that is no element. Plain elements, nearly
/// all of them, are recognised by their exact type, which is cheaper to ask
/// than a cast to a base.
XMLElement* withChildren(XMLNode* node) {
  if (!node || node->kind == TextNode) return nullptr;
  XMLElement* const element = typeid(*node) == typeid(XMLElement) ? static_cast<XMLElement*>(node)
                                                                  : dynamic_cast<XMLElement*>(node);
  return element && !element->children.empty() ? element : nullptr;
}

/// Tells the allocator, every few dozen freed nodes, to merge the blocks freed
/// since. The C library allocator of Linux keeps small freed blocks on lists
/// without merging them, and merges them all at its next request for a larger
/// block; after a document of millions of nodes, that merge walks hundreds of
/// megabytes that have long left the cache and costs several times the frees
/// themselves. One request for a block beyond the small sizes, freed at once,
/// makes it merge the few blocks freed since the last one while they are still
/// in cache. Elsewhere it is one more small allocation every few dozen nodes.
class FreedBlockMerger {
 public:
  void nodeFreed() {
    if (++freed < nodesPerMerge) return;
    freed = 0;
    // Through a volatile pointer, so that the pair is not optimised away.
    void* volatile block = std::malloc(blockSize);
    std::free(block);
  }

 private:
  static constexpr unsigned nodesPerMerge = 16;
  static constexpr std::size_t blockSize = 2048;
  unsigned freed = 0;
};

}  // namespace

XMLElement::~XMLElement() {
  if (children.empty()) return;
  // The subtree is walked depth first with one frame per level, each holding
  // the list of children taken from its element. Every element loses its
  // children to a new frame before it is destroyed, so no destructor below
  // this one has anything to recurse into. Nodes go in document order, each
  // element before its children: the order in which parsing allocated them,
  // and the one in which the allocator frees them fastest.
  struct Frame {
    std::vector<std::unique_ptr<XMLNode>> children;
    std::size_t next;
  };
  std::vector<Frame> frames;
  frames.push_back({std::move(children), 0});
  FreedBlockMerger merger;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.children.size()) {
      frames.pop_back();
      continue;
    }
    std::unique_ptr<XMLNode>& child = frame.children[frame.next++];
    std::vector<std::unique_ptr<XMLNode>> grandchildren;
    if (XMLElement* element = withChildren(child.get()))
      grandchildren = std::move(element->children);
    child.reset();
    merger.nodeFreed();
    // After the reset: `frame` may move when a frame is added.
    if (!grandchildren.empty()) frames.push_back({std::move(grandchildren), 0});
  }
}

XMLElement* XMLElement::findChild(const std::wstring& wanted) {
  for (const auto& child : children) {
    if (child->kind != ElementNode) continue;
    auto* element = static_cast<XMLElement*>(child.get());
    if (element->name == wanted) return element;
  }
  return nullptr;
}

const XMLElement* XMLElement::findChild(const std::wstring& wanted) const {
  return const_cast<XMLElement*>(this)->findChild(wanted);
}

Attribute* XMLElement::findAttribute(const std::wstring& wanted) {
  for (const auto& attribute : attributes)
    if (attribute->name == wanted) return attribute.get();
  return nullptr;
}

const Attribute* XMLElement::findAttribute(const std::wstring& wanted) const {
  return const_cast<XMLElement*>(this)->findAttribute(wanted);
}

std::wstring XMLElement::toString(const std::wstring& indentation) const {
  std::wstring out;
  detail::renderElement(out, *this, indentation, detail::Values::AsTheyAre);
  return out;
}

}  // namespace rq
