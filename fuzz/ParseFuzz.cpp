// Feeds arbitrary text to the parsers of dates, property values and numbers,
// and to the string helpers, checking what each promises: accepted values
// format and parse back to themselves, rejected text leaves the target
// unchanged, hexToBytes stays inside its buffer, split and trim keep exactly
// the bytes they should.
#include <orvan/diagnostics/Exception.h>
#include <orvan/properties/PropertyTool.h>
#include <orvan/text/Conversion.h>
#include <orvan/text/StringUtils.h>
#include <orvan/types/Date.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Core = Orvan::Core;

namespace {

/// A typed tool as a declared property would have it, for its virtual text
/// operations; the fuzzer needs no virtual properties.
template <typename Base>
class Tool final : public Base {
 public:
  Orvan::Core::VirtualProperty* createVirtualProperty(const void*) const override {
    return nullptr;
  }
};

/// fromString and toString of the tool agree with its static parse and format.
template <typename Base, typename Same>
void checkTool(const std::string& text, const typename Base::ValueType& initial, Same same) {
  const Tool<Base> tool;
  // Both targets start from the same value, so a text that one path rejects without storing and
  // the other changes shows up as a difference below.
  typename Base::ValueType parsed = initial;
  typename Base::ValueType viaTool = initial;
  const bool accepted = Base::parse(text, parsed);
  FUZZ_CHECK(tool.fromString(&viaTool, text) == accepted);
  FUZZ_CHECK(same(viaTool, parsed));
  FUZZ_CHECK(tool.toString(&parsed) == Base::format(parsed));
  typename Base::ValueType back = initial;
  // This runs for rejected text too, when `parsed` still holds `initial`. A caller must therefore
  // pass an initial value whose own text form parses back.
  FUZZ_CHECK(tool.fromString(&back, tool.toString(&parsed)));
  // The unset date prints as the empty text, which parses as unset again.
  FUZZ_CHECK(same(back, parsed));
}

bool sameDate(const Core::Date& a, const Core::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

void checkDate(const std::string& text) {
  // The sentinel for "nothing stored": after a rejection all three fields must still read 7, 8, 9.
  Core::Date date(7, 8, 9);
  const bool accepted = date.parse(text);
  if (!accepted) {
    FUZZ_CHECK(sameDate(date, Core::Date(7, 8, 9)));
  } else if (text.empty()) {
    // Empty text is accepted as the unset date and is tested apart, so the range check in the next
    // branch is not asked of it.
    FUZZ_CHECK(sameDate(date, Core::Date::unset()));
  } else {
    FUZZ_CHECK(date.year >= 0 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
               date.day <= 31);
    // Starts outside the range just checked, so a parse that answers true without storing cannot
    // pass.
    Core::Date back(-5, -5, -5);
    FUZZ_CHECK(back.parse(date.toString()) && sameDate(back, date));
  }
  // The constructor has no result to return, so it must throw exactly when `parse` refuses the
  // text. A failed check in here aborts instead of throwing, so the handler cannot swallow it.
  try {
    const Core::Date constructed(text);
    FUZZ_CHECK(accepted && (text.empty() ? sameDate(constructed, Core::Date::unset())
                                         : sameDate(constructed, date)));
  } catch (const Orvan::ExceptionCore&) {
    FUZZ_CHECK(!accepted);
  }
  Core::Date viaTool(7, 8, 9);
  FUZZ_CHECK(Core::DateProperty_Tool_::parse(text, viaTool) == accepted);
  FUZZ_CHECK(sameDate(viaTool, accepted ? date : Core::Date(7, 8, 9)));
}

// `text` exercises acceptance and rejection, while `number` gives the round trip a valid value on
// every input, whatever the text holds.
void checkInteger(const std::string& text, std::int32_t number) {
  std::int32_t value = 12345;
  if (Core::IntegerProperty_Tool_::parse(text, value)) {
    std::int32_t back = 0;
    FUZZ_CHECK(
        Core::IntegerProperty_Tool_::parse(Core::IntegerProperty_Tool_::format(value), back) &&
        back == value);
  } else {
    FUZZ_CHECK(value == 12345);
  }
  std::int32_t back = 0;
  FUZZ_CHECK(
      Core::IntegerProperty_Tool_::parse(Core::IntegerProperty_Tool_::format(number), back) &&
      back == number);

  // toInt reports no rejection here, so nothing is asked about which number it makes of the text,
  // only that this number survives being written and read again.
  const int converted = Core::toInt(text);
  FUZZ_CHECK(Core::toInt(Core::intToString(converted)) == converted);
  FUZZ_CHECK(Core::toInt(Core::intToString(number)) == number);
}

void checkString(const std::string& text) {
  std::string value = "unchanged";
  // Raw text may be refused, but its formatted form must be accepted and give back the same bytes.
  if (!Core::StringProperty_Tool_::parse(text, value)) FUZZ_CHECK(value == "unchanged");
  std::string back;
  FUZZ_CHECK(Core::StringProperty_Tool_::parse(Core::StringProperty_Tool_::format(text), back) &&
             back == text);
}

void checkBoolean(const std::string& text) {
  bool value = false;
  // No text is rejected: "True" in whatever letter case gives true, and everything else, the empty
  // text included, gives false.
  FUZZ_CHECK(Core::BooleanProperty_Tool_::parse(text, value));
  FUZZ_CHECK(value == (Core::toUpper(text) == "TRUE"));
  for (const bool flag : {false, true}) {
    // Starts as the opposite flag, so the comparison passes only if parse really stores a value.
    bool back = !flag;
    FUZZ_CHECK(
        Core::BooleanProperty_Tool_::parse(Core::BooleanProperty_Tool_::format(flag), back) &&
        back == flag);
    FUZZ_CHECK(Core::stringToBool(Core::boolToString(flag)) == flag);
  }
  FUZZ_CHECK(Core::stringToBool(text) == (Core::toLower(text) == "true"));
}

void checkHex(const std::string& text, const std::string& separator, int maximum) {
  // Exactly `maximum` bytes, so that a write past them is an address error.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(maximum)]);
  // `maximum` must be positive; the caller draws it from 1 to 64.
  const int stored = Core::hexToBytes(text, buffer.get(), maximum, separator);
  // The documented decoding, written out: pairs `separator.size()` bytes
  // apart, digits unchecked, the low 8 bits of 16 * first + second.
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Other characters count with their signed value, so the expectation does not depend on
    // whether plain char is signed: byte 0xFF is -1 everywhere.
    return static_cast<int>(static_cast<signed char>(c));
  };
  int expected = 0;
  // With a one-character separator, "4A:4B" is read at 0 and 3, while "4A:4" stops after one byte
  // because a lone digit is no pair. Letters past F count on: "ZZ" is 16 * 35 + 35 = 595, stored
  // as 83. Testing `expected < stored` first keeps bytes that were never stored from being read.
  for (std::size_t at = 0; expected < maximum && at + 2 <= text.size();
       at += separator.size() + 2, ++expected)
    FUZZ_CHECK(expected < stored &&
               buffer[static_cast<std::size_t>(expected)] ==
                   static_cast<unsigned char>(16 * digit(text[at]) + digit(text[at + 1])));
  FUZZ_CHECK(stored == expected);

  // Bytes written as hex read back unchanged.
  const std::string hex = Core::bytesToHex(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<int>(text.size()), separator);
  std::unique_ptr<unsigned char[]> decoded(new unsigned char[text.size() + 1]);
  // The separator may hold any bytes, even hex digits, since decoding steps over it by length. For
  // empty text the limit is 0 and so must be the count.
  const int count = Core::hexToBytes(hex, decoded.get(), static_cast<int>(text.size()), separator);
  FUZZ_CHECK(count == static_cast<int>(text.size()));
  FUZZ_CHECK(std::string(reinterpret_cast<const char*>(decoded.get()), text.size()) == text);
}

void checkSplit(const std::string& text, const std::string& delimiters) {
  const std::vector<std::string> pieces = Core::split(text, delimiters);
  std::string joined;
  for (const std::string& piece : pieces) {
    FUZZ_CHECK(!piece.empty());
    FUZZ_CHECK(delimiters.empty() || piece.find_first_of(delimiters) == std::string::npos);
    joined += piece;
  }
  // The pieces in order must equal the text without its delimiters: ",a,,b" split at "," gives "a"
  // and "b", and both sides are "ab".
  std::string kept;
  for (const char c : text)
    if (delimiters.find(c) == std::string::npos) kept += c;
  FUZZ_CHECK(joined == kept);

  // The two overloads treat old content differently: the vector is replaced, the list is appended
  // to.
  std::vector<std::string> cleared = {"old"};
  Core::split(text, delimiters, cleared);
  FUZZ_CHECK(cleared == pieces);
  std::list<std::string> appended = {"old"};
  Core::split(text, delimiters, appended);
  // The size is compared first, which guarantees an element for `front` and for the `std::next`
  // below.
  FUZZ_CHECK(appended.size() == pieces.size() + 1 && appended.front() == "old");
  FUZZ_CHECK(std::vector<std::string>(std::next(appended.begin()), appended.end()) == pieces);
}

void checkTrim(const std::string& text, const std::string& characters) {
  const std::string trimmed = Core::trim(text, characters);
  const std::size_t first = text.find_first_not_of(characters);
  // Nothing remains when the text is empty or consists only of trimmed characters. Past this point
  // `last` exists too: for " a b " trimmed of blanks, first is 1 and last is 3, so three
  // characters are kept.
  if (first == std::string::npos) {
    FUZZ_CHECK(trimmed.empty());
  } else {
    const std::size_t last = text.find_last_not_of(characters);
    FUZZ_CHECK(trimmed == text.substr(first, last - first + 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // Up to 8 bytes, possibly none, used as the hex separator, the split delimiters and the trim set
  // alike.
  const std::string characters = provider.ConsumeRandomLengthString(8);
  const int maximum = provider.ConsumeIntegralInRange<int>(1, 64);
  const std::int32_t number = provider.ConsumeIntegral<std::int32_t>();
  // Must come last, as it takes all the bytes the other values left over.
  const std::string text = provider.ConsumeRemainingBytesAsString();

  checkDate(text);
  checkInteger(text, number);
  checkString(text);
  checkBoolean(text);
  checkHex(text, characters, maximum);
  checkSplit(text, characters);
  checkTrim(text, characters);
  // A fixed set of blanks, so ordinary trimming is tested whatever `characters` holds.
  checkTrim(text, " \t\r\n");

  const auto equal = [](const auto& a, const auto& b) { return a == b; };
  checkTool<Core::StringProperty_Tool_>(text, std::string("initial"), equal);
  checkTool<Core::IntegerProperty_Tool_>(text, number, equal);
  // The lowest bit of `number` picks the initial flag, so both values occur across inputs.
  checkTool<Core::BooleanProperty_Tool_>(text, (number & 1) != 0, equal);
  checkTool<Core::DateProperty_Tool_>(text, Core::Date(7, 8, 9), sameDate);
  return 0;
}
