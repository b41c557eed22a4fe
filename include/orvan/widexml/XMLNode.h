// The node base of the wide-character XML document model.
//
// A parsed document is a tree of nodes: elements (which also stand for
// declarations and comments) and texts. Every node records its kind and can
// render itself and its subtree as indented text. Nodes are owned by their
// parent element or by their document; a node is used by one thread at a time.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/NodeMemory.h>

#include <cstdint>
#include <string>

namespace rq {

/// What a node stands for. `TextNode` is an `XMLText`; the other three are
/// `XMLElement`s.
enum NodeKind : std::int32_t {
  TextNode = 0,
  /// A declaration such as the one that opens an XML file: named, with
  /// attributes, no children.
  DeclarationNode = 1,
  ElementNode = 2,
  /// A comment: no name, attributes or children; its text is not kept.
  CommentNode = 3,
};

class ORVAN_API XMLNode : public detail::NodeMemory {
 public:
  explicit XMLNode(NodeKind nodeKind) : kind(nodeKind) {}
  virtual ~XMLNode();

  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  /// The node and its subtree as text, every line starting with `indentation`
  /// (children indented by two more blanks) and ending with a line feed.
  /// Nothing is escaped.
  virtual std::wstring toString(const std::wstring& indentation) const = 0;

  NodeKind kind;
};

}  // namespace rq
