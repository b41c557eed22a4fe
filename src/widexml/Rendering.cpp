#include "widexml/Rendering.h"

#include <orvan/widexml/XMLText.h>

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "widexml/Escaping.h"

namespace rq {
namespace detail {

namespace {

template <Values values>
void appendAttributes(std::wstring& out, const XMLElement& element) {
  for (const auto& attribute : element.attributes) {
    out += L' ';
    out += attribute->name;
    out += L"=\"";
    if (values == Values::Escaped && element.kind != DeclarationNode)
      appendEscapedValue(out, attribute->value);
    else
      out += attribute->value;
    out += L'"';
  }
}

/// The start of an element's rendering: the whole of it for a declaration, a
/// comment or an element without children, otherwise up to the line feed of
/// its start tag. Answers whether the element continues with its children.
template <Values values>
bool appendOpening(std::wstring& out, const std::wstring& indentation, const XMLElement& element) {
  out += indentation;
  if (element.kind == CommentNode) {
    out += L"<!---->\n";
    return false;
  }
  if (element.kind == DeclarationNode) {
    out += L"<?";
    out += element.name;
    appendAttributes<values>(out, element);
    out += L"?>\n";
    return false;
  }
  out += L'<';
  out += element.name;
  appendAttributes<values>(out, element);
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

template <Values values>
void render(std::wstring& out, const XMLElement& root, const std::wstring& indentation) {
  std::wstring currentIndentation = indentation;
  if (!appendOpening<values>(out, currentIndentation, root)) return;

  // Depth-first without recursion: one frame per open element, the next child
  // to render in each, and one indentation that grows and shrinks with them.
  struct Frame {
    const XMLElement* element;
    std::size_t next;
  };
  std::vector<Frame> open{{&root, 0}};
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
    // Plain elements are walked here. As they are, anything else (texts, and
    // classes derived from XMLElement that may render themselves differently)
    // renders through its own toString; escaped, texts and elements of every
    // class are written from their fields.
    const XMLElement* element = nullptr;
    if (typeid(child) == typeid(XMLElement)) {
      element = static_cast<const XMLElement*>(&child);
    } else if (values == Values::Escaped) {
      if (const auto* text = dynamic_cast<const XMLText*>(&child)) {
        out += currentIndentation;
        appendEscapedText(out, text->text);
        out += L'\n';
        continue;
      }
      element = dynamic_cast<const XMLElement*>(&child);
    }
    if (!element) {
      out += child.toString(currentIndentation);
    } else if (appendOpening<values>(out, currentIndentation, *element)) {
      open.push_back({element, 0});
      currentIndentation += L"  ";
    }
  }
}

}  // namespace

void renderElement(std::wstring& out, const XMLElement& element, const std::wstring& indentation,
                   Values values) {
  if (values == Values::Escaped)
    render<Values::Escaped>(out, element, indentation);
  else
    render<Values::AsTheyAre>(out, element, indentation);
}

}  // namespace detail
}  // namespace rq
