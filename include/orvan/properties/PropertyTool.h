/// @file
/// Property tools: the objects that convert, serialize and copy the values of
/// one property without knowing the owner's class.
///
/// Every operation of _PropertyTool takes an untyped pointer to a value of the
/// tool's type, as found in PropertyDescriptor::value. The four typed bases
/// implement the text and binary forms of their type; each declared property
/// adds its own tool class (named after the property, `_Tool_` appended), a
/// singleton that also implements createVirtualProperty.
///
/// Text forms:
/// - string: the value in double quotes, with each backslash doubled and each
///   double quote preceded by a backslash;
/// - integer: decimal, as printf's "%d";
/// - boolean: "True" or "False";
/// - date: the Date text form ("YYYY-MM-DD", empty for the unset date).
///
/// Binary forms, through the Serializer: a string (32-bit length, then the
/// bytes), one 32-bit signed integer, one bool byte, the date's three 32-bit
/// signed integers.
///
/// Threads: tools keep no state and may be used from any thread, also at once;
/// the values they are handed are the caller's to guard, and the serializer
/// follows its stream's rules.
#pragma once

#include <orvan/Export.h>
#include <orvan/types/Date.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

class Serializer;
class VirtualProperty;

/// The interface of property tools: a value's text and binary forms and its
/// detached copy, through an untyped pointer.
class ORVAN_API _PropertyTool {
 public:
  /// The value as text.
  virtual std::string toString(const void* value) const = 0;

  /// Parses `text`; on success stores the result in the value and answers
  /// true, on failure leaves the value unchanged and answers false.
  virtual bool fromString(void* value, const std::string& text) const = 0;

  /// Writes the value through the serializer and answers it. Failures of the
  /// serializer propagate.
  virtual Serializer& writeValue(const void* value, Serializer& serializer) const = 0;

  /// Reads a value through the serializer and answers it. The value is stored
  /// only once it has been read whole: when the serializer fails, its
  /// exception propagates and the value is unchanged.
  virtual Serializer& readValue(void* value, Serializer& serializer) const = 0;

  /// A new virtual property of the property's own class holding a copy of the
  /// value; the caller owns it.
  virtual VirtualProperty* createVirtualProperty(const void* value) const = 0;

  /// Runs the derived destructors.
  virtual ~_PropertyTool();
};

/// The tool base of string properties.
class ORVAN_API StringProperty_Tool_ : public _PropertyTool {
 public:
  /// The type of the value that the tool's pointers point to.
  using ValueType = std::string;

  /// The quoted, escaped text form.
  static std::string format(const std::string& value);
  /// Accepts text of two or more characters that starts and ends with a
  /// double quote; between them, each backslash-quote pair becomes a quote,
  /// then each pair of backslashes one backslash. Anything else answers false
  /// and leaves `value` unchanged.
  static bool parse(const std::string& text, std::string& value);

  std::string toString(const void* value) const override;
  bool fromString(void* value, const std::string& text) const override;
  Serializer& writeValue(const void* value, Serializer& serializer) const override;
  Serializer& readValue(void* value, Serializer& serializer) const override;
};

/// The tool base of 32-bit integer properties.
class ORVAN_API IntegerProperty_Tool_ : public _PropertyTool {
 public:
  /// The type of the value that the tool's pointers point to.
  using ValueType = std::int32_t;

  /// Decimal text, as printf's "%d".
  static std::string format(std::int32_t value);
  /// Leading spaces and zeros are skipped, so unsigned text is decimal ("007"
  /// is 7, "000" and "   " are 0, "0x1A" fails); the rest is read by the C
  /// runtime's strtol in base 0, so after a sign a leading zero means octal
  /// ("-010" is -8). The empty text, trailing characters (a blank included)
  /// and values outside the 32-bit range answer false and leave `value`
  /// unchanged.
  static bool parse(const std::string& text, std::int32_t& value);

  std::string toString(const void* value) const override;
  bool fromString(void* value, const std::string& text) const override;
  Serializer& writeValue(const void* value, Serializer& serializer) const override;
  Serializer& readValue(void* value, Serializer& serializer) const override;
};

/// The tool base of boolean properties.
class ORVAN_API BooleanProperty_Tool_ : public _PropertyTool {
 public:
  /// The type of the value that the tool's pointers point to.
  using ValueType = bool;

  /// "True" or "False".
  static std::string format(bool value);
  /// True when the upper-cased text is "TRUE", false for any other text;
  /// always answers true.
  static bool parse(const std::string& text, bool& value);

  std::string toString(const void* value) const override;
  bool fromString(void* value, const std::string& text) const override;
  Serializer& writeValue(const void* value, Serializer& serializer) const override;
  Serializer& readValue(void* value, Serializer& serializer) const override;
};

/// The tool base of date properties.
class ORVAN_API DateProperty_Tool_ : public _PropertyTool {
 public:
  /// The type of the value that the tool's pointers point to.
  using ValueType = Date;

  /// Date::toString.
  static std::string format(const Date& value);
  /// Date::parse: a text it rejects answers false and leaves `value`
  /// unchanged; it never throws.
  static bool parse(const std::string& text, Date& value);

  std::string toString(const void* value) const override;
  bool fromString(void* value, const std::string& text) const override;
  Serializer& writeValue(const void* value, Serializer& serializer) const override;
  Serializer& readValue(void* value, Serializer& serializer) const override;
};

}  // namespace Core
}  // namespace Orvan
