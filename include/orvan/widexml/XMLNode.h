/// @file
/// The node base of the wide-character XML document model.
///
/// A parsed document is a tree of nodes: elements (which also stand for
/// declarations and comments) and texts. Every node records its kind and can
/// render itself and its subtree as indented text. Nodes are owned by their
/// parent element or by their document.
///
/// Threads: a node is used by one thread at a time, like the document that
/// holds it; it may be destroyed on any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/NodeMemory.h>

#include <cstdint>
#include <string>

namespace rq {

/// What a node stands for. `TextNode` is an `XMLText`; the other three are
/// `XMLElement`s.
enum NodeKind : std::int32_t {
  /// A run of text.
  TextNode = 0,
  /// A declaration such as the one that opens an XML file: named, with
  /// attributes, no children.
  DeclarationNode = 1,
  /// An element.
  ElementNode = 2,
  /// A comment: no name, attributes or children; its text is not kept.
  CommentNode = 3,
};

/// The base of the model's nodes: a kind and a text rendering.
class ORVAN_API XMLNode : public detail::NodeMemory {
 public:
  /// A node of `nodeKind`.
  explicit XMLNode(NodeKind nodeKind) : kind(nodeKind) {}
  /// Runs the derived destructors.
  virtual ~XMLNode();

  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  /// The node and its subtree as text, every line starting with `indentation`
  /// (children indented by two more blanks) and ending with a line feed.
  /// Nothing is escaped.
  virtual std::wstring toString(const std::wstring& indentation) const = 0;

  /// What the node stands for, set at construction.
  NodeKind kind;
};

}  // namespace rq
