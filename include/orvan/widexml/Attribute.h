// An attribute of an element or declaration in the wide-character XML model.
#pragma once

#include <orvan/Export.h>

#include <string>
#include <utility>

namespace rq {

class ORVAN_API Attribute {
 public:
  Attribute() = default;
  Attribute(std::wstring name, std::wstring value)
      : name(std::move(name)), value(std::move(value)) {}

  std::wstring name;
  /// Exactly as written between the double quotes: no entity is decoded.
  std::wstring value;
};

}  // namespace rq
