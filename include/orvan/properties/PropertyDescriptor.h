/// @file
/// PropertyDescriptor: the record that describes one property of one object.
///
/// A descriptor ties a property's name and type to the value it describes and
/// to the tool that converts, serializes and copies that value, so that code
/// can work with a property without knowing the owner's class. It is a plain
/// record copied by value; it owns its two strings and nothing else. A
/// descriptor of an owner's field is valid while the owner lives, one filled by
/// a virtual property while that virtual property lives.
///
/// Threads: a descriptor is a value: it may be copied to and used on any
/// thread. The value it points to is guarded, or not, by its owner's rules.
#pragma once

#include <orvan/Export.h>
#include <orvan/properties/PropertyType.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

class PropertiesOwner;
class _PropertyTool;

/// One property of one object: its name, type, value and tool.
struct ORVAN_API PropertyDescriptor {
  /// The object the property belongs to (for a module, its Module part).
  PropertiesOwner* owner = nullptr;
  /// The value: the owner's field, or the value held by a virtual property.
  void* value = nullptr;
  /// The property's tool singleton, which knows the value's type.
  _PropertyTool* tool = nullptr;
  /// The property's name, as declared ("ThreadCount"); case matters.
  std::string name;
  /// The type of the value; None until a property fills the descriptor.
  PropertyType type = PropertyType::None;
  /// The property's fixed values: filled and copied by the library, never
  /// read by it; their meaning is the host's.
  std::int32_t extra = 0;
  /// A fixed value of the property, like `extra`.
  bool flagA = false;
  /// A fixed value of the property, like `extra`.
  bool flagB = false;
  /// Whether `value` points into a VirtualProperty rather than into the owner.
  bool isVirtual = false;
  /// Another fixed value of the property, like `extra`.
  std::string text;
};

}  // namespace Core
}  // namespace Orvan
