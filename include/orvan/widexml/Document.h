// A parsed wide-character XML document: its declarations and its top-level
// nodes, which it owns. The caller of `Parser::parse` owns the document; it
// does not refer to the parser that built it.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/XMLElement.h>

#include <memory>
#include <string>
#include <vector>

namespace rq {

class ORVAN_API Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  /// The first top-level node whose name equals `name` exactly, or null.
  XMLElement* findElement(const std::wstring& name);
  const XMLElement* findElement(const std::wstring& name) const;

  /// Nodes of kind `DeclarationNode`, in document order.
  std::vector<std::unique_ptr<XMLElement>> declarations;
  /// Elements and comments outside every element, in document order.
  std::vector<std::unique_ptr<XMLElement>> nodes;
};

}  // namespace rq
