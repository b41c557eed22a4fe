/// @file
/// An element of the wide-character XML document model; with its kind set to
/// `DeclarationNode` or `CommentNode` it also stands for a declaration or a
/// comment.
///
/// An element owns its attributes and children. Destroying an element, and
/// rendering it, take no stack space in proportion to the depth of its subtree,
/// so trees nested arbitrarily deep are safe.
///
/// Threads: an element and its subtree are used by one thread at a time; they
/// may be destroyed on any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/Attribute.h>
#include <orvan/widexml/XMLNode.h>

#include <memory>
#include <string>
#include <vector>

namespace rq {

/// An element, a declaration or a comment, with its attributes and children.
class ORVAN_API XMLElement : public XMLNode {
 public:
  /// A node of `nodeKind` without name, attributes or children.
  explicit XMLElement(NodeKind nodeKind = ElementNode) : XMLNode(nodeKind) {}
  /// Destroys the subtree without recursion.
  ~XMLElement() override;

  /// The first child of kind `ElementNode` whose name equals `name` exactly
  /// (case-sensitively), or null. Comments and texts are never returned.
  ///@{
  XMLElement* findChild(const std::wstring& name);
  const XMLElement* findChild(const std::wstring& name) const;
  ///@}

  /// The first attribute whose name equals `name` exactly, or null.
  ///@{
  Attribute* findAttribute(const std::wstring& name);
  const Attribute* findAttribute(const std::wstring& name) const;
  ///@}

  /// An element: "<name", then ` attribute="value"` for each attribute; with
  /// children ">", a line feed, the children indented by two more blanks and
  /// "</name>"; without children "/>". A declaration renders as
  /// "<?name attributes?>" and a comment as "<!---->". Each line ends with a
  /// line feed.
  std::wstring toString(const std::wstring& indentation) const override;

  /// Empty for comments.
  std::wstring name;
  /// In document order.
  std::vector<std::unique_ptr<Attribute>> attributes;
  /// Elements, texts and comments in document order.
  std::vector<std::unique_ptr<XMLNode>> children;
};

}  // namespace rq
