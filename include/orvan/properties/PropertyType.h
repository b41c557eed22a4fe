/// @file
/// The value types of properties.
///
/// PropertyType is the 32-bit code stored in every PropertyDescriptor. The codes
/// are fixed values shared with hosts; the numbers between them are unused.
///
/// Threads: a plain enumeration; nothing here runs.
#pragma once

#include <cstdint>

namespace Orvan {
namespace Core {

/// The type of a property's value, as a fixed code.
enum class PropertyType : std::int32_t {
  /// An 8-bit string.
  String = 0,
  /// A 32-bit signed integer.
  Integer = 2,
  /// A bool.
  Boolean = 9,
  /// A Date.
  Date = 14,
  /// The code of a descriptor that no property has filled.
  None = 34,
};

}  // namespace Core
}  // namespace Orvan
