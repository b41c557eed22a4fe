#include <orvan/properties/UserProperties.h>

namespace Orvan {
namespace Core {

UserProperty::~UserProperty() = default;

UserPropertyList::UserPropertyList() = default;

UserPropertyList::~UserPropertyList() {
  for (UserProperty* property : properties) delete property;
}

void UserPropertyList::add(UserProperty* property) {
  try {
    properties.push_back(property);
  } catch (...) {
    delete property;  // the list owned it from the call on
    throw;
  }
}

}  // namespace Core
}  // namespace Orvan
