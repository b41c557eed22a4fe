/// @file
/// An attribute of an element or declaration in the wide-character XML model.
///
/// Threads: an attribute belongs to its element and is used, like the element,
/// by one thread at a time; it may be destroyed on any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/NodeMemory.h>

#include <string>
#include <utility>

namespace rq {

/// A name and its value, as written.
class ORVAN_API Attribute : public detail::NodeMemory {
 public:
  /// No name, no value.
  Attribute() = default;
  /// The attribute `attributeName`="`attributeValue`".
  Attribute(std::wstring attributeName, std::wstring attributeValue)
      : name(std::move(attributeName)), value(std::move(attributeValue)) {}

  /// The name, compared exactly (case-sensitively) by findAttribute.
  std::wstring name;
  /// Exactly as written between the double quotes; references decoded only
  /// under `Parser::Options::decodeEntities` (and never in a declaration).
  std::wstring value;
};

}  // namespace rq
