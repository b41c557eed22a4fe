/*
 * Holds a property value as an object of its own, with one class each for strings, integers,
 * booleans and dates. Each object keeps its typed value as a member, and the text conversions pass
 * that member to the static parse and format of the matching tool.
 */
#include <orvan/properties/VirtualProperty.h>

#include <orvan/properties/PropertyTool.h>

#include <utility>

namespace Orvan {
namespace Core {

// The text rules are those of the tools, so that a value read or written
// through a descriptor and through a detached copy looks the same.

VirtualProperty::~VirtualProperty() = default;

// Taken by value and moved, so a caller that passes a temporary pays for no copy of the text.
StringProperty_Virtual_::StringProperty_Virtual_(std::string value_) : value(std::move(value_)) {}
StringProperty_Virtual_::~StringProperty_Virtual_() = default;
// Expects the quoted form that toString produces; a text without its outer quotes is refused and
// the value stays.
bool StringProperty_Virtual_::fromString(const std::string& text) {
  return StringProperty_Tool_::parse(text, value);
}
std::string StringProperty_Virtual_::toString() const {
  return StringProperty_Tool_::format(value);
}

IntegerProperty_Virtual_::IntegerProperty_Virtual_(std::int32_t value_) : value(value_) {}
IntegerProperty_Virtual_::~IntegerProperty_Virtual_() = default;
// False for a malformed or out-of-range number, with the old value kept.
bool IntegerProperty_Virtual_::fromString(const std::string& text) {
  return IntegerProperty_Tool_::parse(text, value);
}
std::string IntegerProperty_Virtual_::toString() const {
  return IntegerProperty_Tool_::format(value);
}

BooleanProperty_Virtual_::BooleanProperty_Virtual_(bool value_) : value(value_) {}
BooleanProperty_Virtual_::~BooleanProperty_Virtual_() = default;
// Answers true for any text, so the result does not tell whether the text was a proper boolean.
bool BooleanProperty_Virtual_::fromString(const std::string& text) {
  return BooleanProperty_Tool_::parse(text, value);
}
std::string BooleanProperty_Virtual_::toString() const {
  return BooleanProperty_Tool_::format(value);
}

DateProperty_Virtual_::DateProperty_Virtual_(const Date& value_) : value(value_) {}
DateProperty_Virtual_::~DateProperty_Virtual_() = default;
bool DateProperty_Virtual_::fromString(const std::string& text) {
  return DateProperty_Tool_::parse(text, value);
}
std::string DateProperty_Virtual_::toString() const { return DateProperty_Tool_::format(value); }

}  // namespace Core
}  // namespace Orvan
