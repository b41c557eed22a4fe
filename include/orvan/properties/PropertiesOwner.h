/// @file
/// PropertiesOwner: the base of every object that exposes typed, named
/// properties.
///
/// An owner lists its properties with getProperties, one PropertyDescriptor per
/// property, appended in declaration order; the descriptors are enough to read,
/// write, serialize and copy each value. Owner classes declare their properties
/// with the macros of <orvan/properties/PropertyDeclaration.h>, which override
/// getProperties. Values written through a descriptor are stored without any
/// notification: the owner hears of a change through onPropertyChanging and
/// onPropertyChanged, called by a property's setter, by notifyAllChanging and
/// notifyAllChanged, or by the host. Some operations are reserved: they keep
/// their place in the class, do nothing or answer null, and the library never
/// calls them.
///
/// Threads: the class takes no lock and keeps no state; an owner's thread rules
/// are its own. The hooks run on the thread that calls the setter or the
/// notification.
#pragma once

#include <orvan/Export.h>
#include <orvan/properties/PropertyDescriptor.h>

#include <string>
#include <utility>
#include <vector>

namespace Orvan {
namespace Core {

class UserPropertyList;

/// The base of objects with typed, named properties.
class ORVAN_API PropertiesOwner {
 public:
  /// Runs the derived destructors; notifies nothing.
  virtual ~PropertiesOwner();

  /// Appends a descriptor for each property to `list`. Here: those of the
  /// user properties that getUserProperties answers, in list order, with the
  /// list's getOwner() as owner; nothing when it answers null.
  virtual void getProperties(std::vector<PropertyDescriptor>& list);

  /// Runs in a setter right before the new value is stored. Does nothing here.
  virtual void beforeSet();
  /// Runs in a setter right after the new value is stored. Does nothing here.
  virtual void afterSet();

  /// Reserved hooks: do nothing; the library never calls them.
  ///@{
  virtual void ownerHook1();
  virtual void ownerHook2();
  ///@}

  /// The display name of the owner's type.
  virtual std::string getTypeName() const = 0;

  /// Reserved query: answers null; the library never calls it.
  virtual void* ownerQuery1();

  /// The owner's user properties, or null (here) when it has none. A list
  /// answered here stays the owner's.
  virtual UserPropertyList* getUserProperties();

  /// Reserved query: answers null; the library never calls it.
  virtual void* ownerQuery2();

  /// The property with this exact name (case-sensitive) is about to change.
  /// Does nothing here.
  virtual void onPropertyChanging(const std::string& name);
  /// The property with this exact name has changed. Does nothing here.
  virtual void onPropertyChanged(const std::string& name);

  /// Calls onPropertyChanging with the name of each property of
  /// getProperties, in list order. An exception from a hook ends the loop and
  /// propagates.
  virtual void notifyAllChanging();
  /// Calls onPropertyChanged likewise.
  virtual void notifyAllChanged();

  /// Reserved hooks: do nothing; the library never calls them.
  ///@{
  virtual void ownerHook3();
  virtual void ownerHook4();
  ///@}
};

/// The sequence of a property's setter: with an owner, onPropertyChanging(name)
/// and beforeSet(), then the store, then afterSet() and
/// onPropertyChanged(name); without one (null), only the store.
template <class Value>
void setPropertyValue(PropertiesOwner* owner, const char* name, Value& field, Value value) {
  if (owner) {
    owner->onPropertyChanging(name);
    owner->beforeSet();
  }
  field = std::move(value);
  if (owner) {
    owner->afterSet();
    owner->onPropertyChanged(name);
  }
}

}  // namespace Core
}  // namespace Orvan
