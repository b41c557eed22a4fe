#include <orvan/widexml/XMLElement.h>

#include <typeinfo>
#include <utility>

namespace rq {

namespace {

/// The node as an element whose children may be taken over, or null for a
/// text (or any node that is no element).
XMLElement* asElement(XMLNode* node) {
  if (node->kind == TextNode) return nullptr;
  return dynamic_cast<XMLElement*>(node);
}

void appendAttributes(std::wstring& out, const XMLElement& element) {
  for (const auto& attribute : element.attributes) {
    out += L' ';
    out += attribute->name;
    out += L"=\"";
    out += attribute->value;
    out += L'"';
  }
}

/// The start of an element's rendering: the whole of it for a declaration, a
/// comment or an element without children, otherwise up to the line feed of
/// its start tag. Answers whether the element continues with its children.
bool appendOpening(std::wstring& out, const std::wstring& indentation, const XMLElement& element) {
  out += indentation;
  if (element.kind == CommentNode) {
    out += L"<!---->\n";
    return false;
  }
  if (element.kind == DeclarationNode) {
    out += L"<?";
    out += element.name;
    appendAttributes(out, element);
    out += L"?>\n";
    return false;
  }
  out += L'<';
  out += element.name;
  appendAttributes(out, element);
  if (element.children.empty()) {
    out += L"/>\n";
    return false;
  }
  out += L">\n";
  return true;
}

void appendClosing(std::wstring& out, const std::wstring& indentation, const XMLElement& element) {
  out += indentation;
  out += L"</";
  out += element.name;
  out += L">\n";
}

}  // namespace

XMLElement::~XMLElement() {
  if (children.empty()) return;
  // The subtree is taken apart from a list of pending nodes: each node loses
  // its children to the list before it is destroyed, so no destructor below
  // this one has anything to recurse into.
  std::vector<std::unique_ptr<XMLNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<XMLNode> node = std::move(pending.back());
    pending.pop_back();
    if (XMLElement* element = asElement(node.get())) {
      for (auto& child : element->children) pending.push_back(std::move(child));
      element->children.clear();
    }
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
  std::wstring currentIndentation = indentation;
  if (!appendOpening(out, currentIndentation, *this)) return out;

  // Depth-first without recursion: one frame per open element, the next child
  // to render in each, and one indentation that grows and shrinks with them.
  struct Frame {
    const XMLElement* element;
    std::size_t next;
  };
  std::vector<Frame> open{{this, 0}};
  currentIndentation += L"  ";
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.next == frame.element->children.size()) {
      currentIndentation.resize(currentIndentation.size() - 2);
      appendClosing(out, currentIndentation, *frame.element);
      open.pop_back();
      continue;
    }
    const XMLNode& child = *frame.element->children[frame.next++];
    // Plain elements are walked here; anything else (texts, and classes
    // derived from XMLElement that may render themselves differently)
    // renders through its own toString.
    if (typeid(child) == typeid(XMLElement)) {
      const auto& element = static_cast<const XMLElement&>(child);
      if (appendOpening(out, currentIndentation, element)) {
        open.push_back({&element, 0});
        currentIndentation += L"  ";
      }
    } else {
      out += child.toString(currentIndentation);
    }
  }
  return out;
}

}  // namespace rq
