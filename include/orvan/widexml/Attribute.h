// An attribute of an element or declaration in the wide-character XML model.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/NodeMemory.h>

#include <string>
#include <utility>

namespace rq {

class ORVAN_API Attribute : public detail::NodeMemory {
 public:
  Attribute() = default;
  Attribute(std::wstring attributeName, std::wstring attributeValue)
      : name(std::move(attributeName)), value(std::move(attributeValue)) {}

  std::wstring name;
  /// Exactly as written between the double quotes; references decoded only
  /// under `Parser::Options::decodeEntities` (and never in a declaration).
  std::wstring value;
};

}  // namespace rq
