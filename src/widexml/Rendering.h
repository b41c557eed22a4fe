// Rendering of an element and its subtree as indented text, shared by
// XMLElement::toString, which writes texts and attribute values as they are,
// and toEscapedString, which escapes them.
#pragma once

#include <orvan/widexml/XMLElement.h>

#include <string>

namespace rq {
namespace detail {

/// How texts and attribute values are written.
enum class Values { AsTheyAre, Escaped };

/// Appends the rendering of `element` and its subtree to `out`, every line
/// starting with `indentation` and children indented by two more blanks,
/// without recursion. Escaped, every element and text is written from its
/// fields (a class derived from them is not asked to render itself, as its
/// toString would not escape) and declarations keep their values as they
/// are, as parsing reads them; any other node renders through its toString.
void renderElement(std::wstring& out, const XMLElement& element, const std::wstring& indentation,
                   Values values);

}  // namespace detail
}  // namespace rq
