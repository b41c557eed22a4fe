/// @file
/// A parsed wide-character XML document: its declarations and its top-level
/// nodes, which it owns. The caller of `Parser::parse` owns the document; it
/// does not refer to the parser that built it.
///
/// Threads: a document and its nodes are used by one thread at a time. Since a
/// document shares nothing with its parser or with other documents, it may be
/// handed to another thread, and it may be destroyed on any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/XMLElement.h>

#include <memory>
#include <string>
#include <vector>

namespace rq {

/// The declarations and the top-level nodes of one parsed text.
class ORVAN_API Document {
 public:
  /// No declaration, no node.
  Document();
  /// Destroys every node, without recursion.
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  /// The first top-level node whose name equals `name` exactly, or null.
  ///@{
  XMLElement* findElement(const std::wstring& name);
  const XMLElement* findElement(const std::wstring& name) const;
  ///@}

  /// Nodes of kind `DeclarationNode`, in document order.
  std::vector<std::unique_ptr<XMLElement>> declarations;
  /// Elements and comments outside every element, in document order.
  std::vector<std::unique_ptr<XMLElement>> nodes;
};

}  // namespace rq
