/// @file
/// Virtual properties: detached copies of one property value.
///
/// A VirtualProperty holds a value of its own, independent of the owner it was
/// copied from: changing one does not change the other. The four typed bases
/// hold the value and read and write its text form with the same rules as the
/// tools of `<orvan/properties/PropertyTool.h>`; each declared property adds its
/// own class (named after the property, `_Virtual_Property` appended) that
/// implements clone and getDescriptor. Virtual properties are owned by whoever
/// received them from createVirtualProperty or clone and are deleted through
/// the virtual destructor.
///
/// Threads: a virtual property is a value without a lock: one thread at a time
/// uses it. Since it shares nothing with its owner or its clones, a copy may be
/// handed to another thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/properties/PropertyDescriptor.h>
#include <orvan/types/Date.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

class PropertiesOwner;

/// The common root of property classes; it has no members.
class ORVAN_API Property {};

/// A detached copy of one property value, with its text form.
class ORVAN_API VirtualProperty : public Property {
 public:
  /// Runs the derived destructors.
  virtual ~VirtualProperty();

  /// Parses `text` into the held value. On failure answers false and leaves
  /// the value unchanged.
  virtual bool fromString(const std::string& text) = 0;

  /// The held value as text.
  virtual std::string toString() const = 0;

  /// A new virtual property of the same class holding a copy of the value;
  /// the caller owns it.
  virtual VirtualProperty* clone() const = 0;

  /// Fills `descriptor` as the property's owner descriptor, except that
  /// `value` points at the held value, `isVirtual` is true and `owner` is the
  /// argument.
  virtual void getDescriptor(PropertyDescriptor& descriptor, PropertiesOwner* owner) = 0;
};

/// A detached string value.
class ORVAN_API StringProperty_Virtual_ : public VirtualProperty {
 public:
  /// Holds `value`.
  explicit StringProperty_Virtual_(std::string value = std::string());
  /// Frees the value.
  ~StringProperty_Virtual_() override;

  /// Accepts only text enclosed in double quotes (see StringProperty_Tool_).
  bool fromString(const std::string& text) override;
  std::string toString() const override;

  /// The held value.
  std::string value;
};

/// A detached 32-bit integer value.
class ORVAN_API IntegerProperty_Virtual_ : public VirtualProperty {
 public:
  /// Holds `value`.
  explicit IntegerProperty_Virtual_(std::int32_t value = 0);
  /// Frees nothing.
  ~IntegerProperty_Virtual_() override;

  /// Decimal text; see IntegerProperty_Tool_ for what is accepted.
  bool fromString(const std::string& text) override;
  std::string toString() const override;

  /// The held value.
  std::int32_t value;
};

/// A detached boolean value.
class ORVAN_API BooleanProperty_Virtual_ : public VirtualProperty {
 public:
  /// Holds `value`.
  explicit BooleanProperty_Virtual_(bool value = false);
  /// Frees nothing.
  ~BooleanProperty_Virtual_() override;

  /// True for "true" in any case, false for every other text; never fails.
  bool fromString(const std::string& text) override;
  /// "True" or "False".
  std::string toString() const override;

  /// The held value.
  bool value;
};

/// A detached date value.
class ORVAN_API DateProperty_Virtual_ : public VirtualProperty {
 public:
  /// Holds `value`.
  explicit DateProperty_Virtual_(const Date& value = Date::unset());
  /// Frees nothing.
  ~DateProperty_Virtual_() override;

  /// Date::parse; a text it rejects leaves the value unchanged.
  bool fromString(const std::string& text) override;
  /// Date::toString.
  std::string toString() const override;

  /// The held value.
  Date value;
};

}  // namespace Core
}  // namespace Orvan
