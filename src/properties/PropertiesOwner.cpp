/*
 * Gives an object with properties its default behaviour: it lists the descriptors of its user
 * properties and announces changes to them by name. Both notify methods build a new list through
 * getProperties and call the matching hook once for each descriptor, in list order. The hooks here
 * do nothing and the queries answer null.
 */
#include <orvan/properties/PropertiesOwner.h>

#include <orvan/properties/UserProperties.h>

namespace Orvan {
namespace Core {

PropertiesOwner::~PropertiesOwner() = default;

void PropertiesOwner::getProperties(std::vector<PropertyDescriptor>& list) {
  UserPropertyList* userProperties = getUserProperties();
  if (!userProperties) return;
  for (UserProperty* property : userProperties->getProperties()) {
    // The descriptor is created in the list and filled in place. Entries already in the list stay,
    // so the caller can collect several sources in one list.
    list.emplace_back();
    property->getDescriptor(list.back(), userProperties->getOwner());
  }
}

void PropertiesOwner::beforeSet() {}
void PropertiesOwner::afterSet() {}
void PropertiesOwner::ownerHook1() {}
void PropertiesOwner::ownerHook2() {}
void* PropertiesOwner::ownerQuery1() { return nullptr; }
// With this null answer getProperties appends nothing.
UserPropertyList* PropertiesOwner::getUserProperties() { return nullptr; }
void* PropertiesOwner::ownerQuery2() { return nullptr; }
void PropertiesOwner::onPropertyChanging(const std::string&) {}
void PropertiesOwner::onPropertyChanged(const std::string&) {}

// The list is a local: it goes away with the loop, also when a hook throws.
void PropertiesOwner::notifyAllChanging() {
  std::vector<PropertyDescriptor> list;
  getProperties(list);
  for (const PropertyDescriptor& descriptor : list) onPropertyChanging(descriptor.name);
}

void PropertiesOwner::notifyAllChanged() {
  std::vector<PropertyDescriptor> list;
  getProperties(list);
  for (const PropertyDescriptor& descriptor : list) onPropertyChanged(descriptor.name);
}

void PropertiesOwner::ownerHook3() {}
void PropertiesOwner::ownerHook4() {}

}  // namespace Core
}  // namespace Orvan
