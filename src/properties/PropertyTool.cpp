/*
 * Converts property values between their typed form, their text and a serializer's stream, with
 * one tool each for strings, integers, booleans and dates. The static format and parse hold the
 * text rules and work on typed values. toString and fromString reach the same rules through an
 * untyped pointer, and writeValue and readValue pass the value to the serializer. The tool has to
 * match the type behind the pointer, because nothing here checks it.
 */
#include <orvan/properties/PropertyTool.h>

#include <orvan/template/Serializer.h>
#include <orvan/text/Conversion.h>
#include <orvan/text/StringUtils.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace Orvan {
namespace Core {

namespace {

// The cast is unchecked: the pointer must be non-null and address a live object of type Value,
// otherwise the behaviour is undefined.
template <class Value>
const Value& valueAt(const void* value) {
  return *static_cast<const Value*>(value);
}

// The reference leads to the property itself, so a parse that receives it writes straight into the
// property.
template <class Value>
Value& valueAt(void* value) {
  return *static_cast<Value*>(value);
}

/// Reads into a local first, so that a failing serializer leaves the
/// property's value as it was.
template <class Value>
Serializer& readWhole(void* value, Serializer& serializer, Value scratch) {
  serializer >> scratch;
  valueAt<Value>(value) = std::move(scratch);
  return serializer;
}

}  // namespace

_PropertyTool::~_PropertyTool() = default;

// String -------------------------------------------------------------------

std::string StringProperty_Tool_::format(const std::string& value) {
  // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
  // for a quote would be doubled too. The text a"b becomes "a\"b" with its outer quotes.
  return "\"" + replaceAll(replaceAll(value, "\\", "\\\\"), "\"", "\\\"") + "\"";
}

bool StringProperty_Tool_::parse(const std::string& text, std::string& value) {
  // The size check keeps a lone quote from passing as both the opening and the closing one. A
  // refusal leaves value untouched.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  // Undoes the steps of format in reverse order. A backslash followed by a quote is written as
  // \\\" between the outer quotes; this line makes it \\" and the next one \" again.
  const std::string quoted = replaceAll(text.substr(1, text.size() - 2), "\\\"", "\"");
  value = replaceAll(quoted, "\\\\", "\\");
  return true;
}

std::string StringProperty_Tool_::toString(const void* value) const {
  return format(valueAt<std::string>(value));
}

bool StringProperty_Tool_::fromString(void* value, const std::string& text) const {
  return parse(text, valueAt<std::string>(value));
}

Serializer& StringProperty_Tool_::writeValue(const void* value, Serializer& serializer) const {
  return serializer << valueAt<std::string>(value);
}

Serializer& StringProperty_Tool_::readValue(void* value, Serializer& serializer) const {
  // readWhole deduces Value from this argument, so its type has to be the property's own type.
  return readWhole(value, serializer, std::string());
}

// Integer ------------------------------------------------------------------

std::string IntegerProperty_Tool_::format(std::int32_t value) { return intToString(value); }

bool IntegerProperty_Tool_::parse(const std::string& text, std::int32_t& value) {
  // Without this test an empty text would pass as 0: strtol would convert nothing and stop would
  // equal end.
  if (text.empty()) return false;
  const char* begin = text.c_str();
  const char* const end = begin + text.size();
  // Skipping leading zeros before strtol's base detection keeps "007"
  // decimal; after a sign the detection applies as usual.
  while (begin != end && (*begin == ' ' || *begin == '0')) ++begin;

  // strtol sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* stop = nullptr;
  // Base 0 accepts a prefix after a sign, so "-0x10" gives -16. For "0" the loop has skipped the
  // whole text: strtol returns 0 with stop at end, and the result is 0.
  const long parsed = std::strtol(begin, &stop, 0);
  // Where long has 32 bits, this is the test that catches overflow, because strtol then returns a
  // clamped value that fits.
  if (errno == ERANGE) return false;
  // long is 64 bits wide on LP64 systems, where strtol accepts values that
  // do not fit 32 bits.
  if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
  // Anything left over, a trailing blank or an embedded NUL included, makes
  // the text invalid.
  if (stop != end) return false;
  // Assigned only after every test has passed, so a failed parse keeps the old value.
  value = static_cast<std::int32_t>(parsed);
  return true;
}

std::string IntegerProperty_Tool_::toString(const void* value) const {
  return format(valueAt<std::int32_t>(value));
}

bool IntegerProperty_Tool_::fromString(void* value, const std::string& text) const {
  return parse(text, valueAt<std::int32_t>(value));
}

Serializer& IntegerProperty_Tool_::writeValue(const void* value, Serializer& serializer) const {
  return serializer << valueAt<std::int32_t>(value);
}

Serializer& IntegerProperty_Tool_::readValue(void* value, Serializer& serializer) const {
  // The explicit type matters: the stream operator is chosen by it, and with it the number of
  // bytes read.
  return readWhole(value, serializer, std::int32_t(0));
}

// Boolean ------------------------------------------------------------------

std::string BooleanProperty_Tool_::format(bool value) { return boolToString(value); }

// Does not fail: "true" in any letter case gives true, and any other text, such as "yes", "1" or
// an empty one, gives false.
bool BooleanProperty_Tool_::parse(const std::string& text, bool& value) {
  value = toUpper(text) == "TRUE";
  return true;
}

std::string BooleanProperty_Tool_::toString(const void* value) const {
  return format(valueAt<bool>(value));
}

bool BooleanProperty_Tool_::fromString(void* value, const std::string& text) const {
  return parse(text, valueAt<bool>(value));
}

Serializer& BooleanProperty_Tool_::writeValue(const void* value, Serializer& serializer) const {
  return serializer << valueAt<bool>(value);
}

Serializer& BooleanProperty_Tool_::readValue(void* value, Serializer& serializer) const {
  return readWhole(value, serializer, false);
}

// Date ---------------------------------------------------------------------

std::string DateProperty_Tool_::format(const Date& value) { return value.toString(); }

// The rules for date text, and what a refused text does to value, are those of Date::parse.
bool DateProperty_Tool_::parse(const std::string& text, Date& value) { return value.parse(text); }

std::string DateProperty_Tool_::toString(const void* value) const {
  return format(valueAt<Date>(value));
}

bool DateProperty_Tool_::fromString(void* value, const std::string& text) const {
  return parse(text, valueAt<Date>(value));
}

Serializer& DateProperty_Tool_::writeValue(const void* value, Serializer& serializer) const {
  return serializer << valueAt<Date>(value);
}

Serializer& DateProperty_Tool_::readValue(void* value, Serializer& serializer) const {
  // The unset date is only a scratch value that the serializer overwrites before it is moved into
  // the property.
  return readWhole(value, serializer, Date::unset());
}

}  // namespace Core
}  // namespace Orvan
