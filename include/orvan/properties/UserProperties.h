/// @file
/// User properties: properties that an owner holds in a list object rather
/// than declares in its class.
///
/// PropertiesOwner::getUserProperties may answer a UserPropertyList; the base
/// getProperties then lists the descriptor of each of its UserProperty objects,
/// in the order they were added. The list owns the user properties added to it
/// and deletes them with itself. No class of the library has user properties.
///
/// Threads: a list takes no lock: one thread at a time adds to it or lists it.
/// A user property's own rules are its class's.
#pragma once

#include <orvan/Export.h>
#include <orvan/properties/PropertyDescriptor.h>

#include <vector>

namespace Orvan {
namespace Core {

class PropertiesOwner;

/// One property held in a UserPropertyList.
class ORVAN_API UserProperty {
 public:
  /// Runs the derived destructors.
  virtual ~UserProperty();

  /// Fills `descriptor` for this property, with `owner` as its owner.
  virtual void getDescriptor(PropertyDescriptor& descriptor, PropertiesOwner* owner) = 0;
};

/// The user properties of one owner, in the order they were added; owns them.
class ORVAN_API UserPropertyList {
 public:
  /// The owner named in the descriptors of the list's properties.
  virtual PropertiesOwner* getOwner() = 0;

  /// An empty list.
  UserPropertyList();
  UserPropertyList(const UserPropertyList&) = delete;
  UserPropertyList& operator=(const UserPropertyList&) = delete;
  /// Deletes every user property of the list.
  virtual ~UserPropertyList();

  /// Appends a property created with new; the list owns it from now on.
  void add(UserProperty* property);

  /// The properties in the order they were added.
  const std::vector<UserProperty*>& getProperties() const { return properties; }

 private:
  std::vector<UserProperty*> properties;
};

}  // namespace Core
}  // namespace Orvan
