/*
 * Checks the reader of registry export files in two steps: registryFileText turns the bytes of a
 * file into UTF-8 text, and findRegistryFileValue searches a stream of that text for one value of
 * one key. The first test feeds the search directly, the second chains both steps over four
 * encodings of one export, and the last looks at the conversion alone, down to broken UTF-16. A
 * lookup tells a missing key, a missing value and a value that is not a string apart.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "utils/RegistryFile.h"

namespace {

namespace Portable = Orvan::Core::Portable;
using Portable::RegistryFileLookup;

// Besides plain strings this holds the awkward lines: binary data running on over a second line, a
// value removed or set again later, a line without its closing quote, spaces around the equals
// sign, and a deleted key with a value under it. The lookup table below has a row for each of
// them.
const char* const exportText[] = {
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Demo]",
    "\"Greeting\"=\"hello world\"",
    "\"Quoted\"=\"say \\\"hi\\\" to C:\\\\temp\\\\\"",
    "\"Number\"=dword:0000002a",
    "\"Blob\"=hex:01,02,03,\\",
    "  04,05",
    "\"Multi\"=hex(7):41,00,00,00,00,00",
    "@=\"default text\"",
    "\"Removed\"=\"gone\"",
    "\"Removed\"=-",
    "\"Replaced\"=\"first\"",
    "\"Replaced\"=\"second\"",
    "\"Utf8\"=\"Jos\xC3\xA9\"",
    "\"Broken\"=\"no closing quote",
    "\"Spaced\" = \"not the format\"",
    "",
    "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Parent\\Child]",
    "\"Inner\"=\"child value\"",
    "",
    "[-HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Deleted]",
    "\"Ghost\"=\"never\"",
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvan Software\\Demo]",
    "\"Greeting\"=\"machine\"",
};

std::string joined(const char* lineEnd) {
  std::string text;
  for (const char* line : exportText) text += std::string(line) + lineEnd;
  return text;
}

// Ends in a backslash, so a key's name can be appended directly.
const std::string user = "HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\";

TEST(RegistryFile, FindsStringValuesAndTellsWhatIsMissing) {
  // Key and value names match whatever their case, and an empty name asks for the `@` value. The
  // later line wins: `Replaced` gives `second` and `Removed` is gone. `Parent` has no section of
  // its own but exists through `Parent\Child`, so only its value is missing, whereas `Dem` is
  // merely the start of `Demo` and counts as a missing key. The name `  04,05` makes sure that a
  // continuation line is not taken for a value.
  const struct {
    std::string key, name;
    RegistryFileLookup lookup;
    std::string value;
  } cases[] = {
      {user + "Demo", "Greeting", RegistryFileLookup::found, "hello world"},
      {"hkey_current_user\\software\\orvan software\\DEMO", "GREETING", RegistryFileLookup::found,
       "hello world"},
      {user + "Demo", "Quoted", RegistryFileLookup::found, "say \"hi\" to C:\\temp\\"},
      {user + "Demo", "", RegistryFileLookup::found, "default text"},
      {user + "Demo", "Replaced", RegistryFileLookup::found, "second"},
      {user + "Demo", "Utf8", RegistryFileLookup::found, "Jos\xC3\xA9"},
      {user + "Demo", "Number", RegistryFileLookup::notString, ""},
      {user + "Demo", "Blob", RegistryFileLookup::notString, ""},
      {user + "Demo", "Multi", RegistryFileLookup::notString, ""},
      {user + "Demo", "Removed", RegistryFileLookup::valueMissing, ""},
      {user + "Demo", "Broken", RegistryFileLookup::valueMissing, ""},
      {user + "Demo", "Spaced", RegistryFileLookup::valueMissing, ""},
      {user + "Demo", "  04,05", RegistryFileLookup::valueMissing, ""},
      {user + "Demo", "Absent", RegistryFileLookup::valueMissing, ""},
      {user + "Parent", "Inner", RegistryFileLookup::valueMissing,
       ""},  // exists through its subkey
      {user + "Parent\\Child", "Inner", RegistryFileLookup::found, "child value"},
      {user + "Dem", "Greeting", RegistryFileLookup::keyMissing, ""},
      {user + "Deleted", "Ghost", RegistryFileLookup::keyMissing, ""},
      {user + "Nowhere", "Greeting", RegistryFileLookup::keyMissing, ""},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvan Software\\Demo", "Greeting", RegistryFileLookup::found,
       "machine"},
  };
  // With `\r\n` the carriage return must not end up in a value or keep a key's closing bracket
  // from being recognised.
  for (const char* lineEnd : {"\n", "\r\n"}) {
    for (const auto& test : cases) {
      // A new stream for each row, because a lookup reads from the stream and would leave the next
      // one to start further down.
      std::istringstream text(joined(lineEnd));
      std::string value;
      EXPECT_EQ(Portable::findRegistryFileValue(text, test.key, test.name, value), test.lookup)
          << test.key << " " << test.name;
      // The value is compared only after a successful lookup; what the output holds otherwise is
      // not laid down here.
      if (test.lookup == RegistryFileLookup::found) {
        EXPECT_EQ(value, test.value) << test.name;
      }
    }
  }
}

/// The bytes of `text` in UTF-16LE, each unit low byte first.
std::string utf16LittleEndian(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    // The euro sign U+20AC, for example, becomes the bytes AC 20. A character beyond U+FFFF is
    // already two units in the u16string, so it comes out as four bytes.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A key as Windows' registry editor exports it by default, strings around a
// number and an expandable string, whose data runs on over a continuation line.
const std::u16string windowsExport =
    u"\uFEFFWindows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Demo]\r\n"
    u"\"Before\"=\"first\"\r\n"
    u"\"Count\"=dword:0000002a\r\n"
    u"\"Path\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\\\r\n"
    u"  00,45,00,25,00,5c,00,64,00,61,00,74,00,61,00,00,00\r\n"
    u"\"After\"=\"Jos\u00e9 \U0001F600\"\r\n"
    u"\r\n";

/// The same key in the older form: 8-bit text under "REGEDIT4", each byte of
/// the expandable string's data once.
const std::string olderExport =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\Demo]\r\n"
    "\"Before\"=\"first\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Path\"=hex(2):25,55,53,45,52,50,52,4f,46,49,4c,45,25,5c,64,61,74,61,00\r\n"
    "\"After\"=\"Jos\xC3\xA9 \xF0\x9F\x98\x80\"\r\n"
    "\r\n";

TEST(RegistryFile, ReadsWindowsExportsInUtf16AndUtf8AndTheOlderForm) {
  // Both UTF-8 forms are made from the converted UTF-16 export, so the conversion is used here
  // before it is checked; the comparison of the heading further down covers its start.
  const std::string utf8 = Portable::registryFileText(utf16LittleEndian(windowsExport));
  const struct {
    const char* form;
    std::string bytes;
  } forms[] = {
      {"UTF-16LE with a byte-order mark", utf16LittleEndian(windowsExport)},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-8 without a byte-order mark", utf8},
      {"REGEDIT4", olderExport},
  };
  // `Before` and `After` enclose the number and the two-line data, so finding `After` shows that
  // the search picks up again behind them. `  00` is how the continuation line begins in the
  // UTF-16 export and must not pass for a name.
  const struct {
    std::string name;
    RegistryFileLookup lookup;
    std::string value;
  } values[] = {
      {"Before", RegistryFileLookup::found, "first"},
      {"After", RegistryFileLookup::found, "Jos\xC3\xA9 \xF0\x9F\x98\x80"},
      {"Count", RegistryFileLookup::notString, ""},
      {"Path", RegistryFileLookup::notString, ""},
      {"  00", RegistryFileLookup::valueMissing, ""},
  };
  // The heading has 36 characters and the carriage return is the 37th. Comparing from position 0
  // also shows that the byte-order mark is gone.
  EXPECT_EQ(utf8.compare(0, 37, "Windows Registry Editor Version 5.00\r"), 0) << utf8;
  for (const auto& form : forms) {
    for (const auto& test : values) {
      std::istringstream text(Portable::registryFileText(form.bytes));
      std::string value;
      EXPECT_EQ(Portable::findRegistryFileValue(text, user + "Demo", test.name, value), test.lookup)
          << form.form << ": " << test.name;
      if (test.lookup == RegistryFileLookup::found) {
        EXPECT_EQ(value, test.value) << form.form << ": " << test.name;
      }
    }
  }
}

/// All the bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string raw(const char (&bytes)[N]) {
  // N counts the NUL that ends the literal, hence N - 1. Building the string from a bare pointer
  // would stop at the first NUL inside.
  return std::string(bytes, N - 1);
}

TEST(RegistryFile, TextOfUtf16KeepsEveryCodePointAndMarksBrokenUnits) {
  // U+FFFD in UTF-8, expected once for each surrogate that has no partner.
  const std::string replacement = "\xEF\xBF\xBD";
  // A broken unit must not swallow its neighbour: after a lone high surrogate the `b` survives,
  // and of two high surrogates the second still pairs with DC00 to give U+10000. A single byte
  // left at the end is dropped. Some literals are split because a hex escape takes in every hex
  // digit that follows, so `\xFE` directly before `a` would be read as one number.
  const struct {
    const char* reason;
    std::string bytes, text;
  } cases[] = {
      {"only the mark", raw("\xFF\xFE"), ""},
      {"ASCII", raw("\xFF\xFEO\0k\0"), "Ok"},
      {"two and three UTF-8 bytes", utf16LittleEndian(u"\uFEFF\u00e9\u20ac"),
       "\xC3\xA9\xE2\x82\xAC"},
      {"a surrogate pair", utf16LittleEndian(u"\uFEFF\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
      {"a lone high surrogate",
       raw("\xFF\xFE"
           "a\0\x00\xD8"
           "b\0"),
       "a" + replacement + "b"},
      {"two high surrogates", raw("\xFF\xFE\x00\xD8\x00\xD8\x00\xDC"),
       replacement + "\xF0\x90\x80\x80"},
      {"a lone low surrogate", raw("\xFF\xFE\x00\xDC"), replacement},
      {"a high surrogate at the end",
       raw("\xFF\xFE"
           "a\0\x3D\xD8"),
       "a" + replacement},
      {"an odd last byte",
       raw("\xFF\xFE"
           "a\0"
           "b"),
       "a"},
      {"a NUL unit", raw("\xFF\xFE\0\0"), raw("\0")},
      {"UTF-8 with its mark", raw("\xEF\xBB\xBFtext"), "text"},
      {"UTF-8 without a mark", raw("te\xC3\xA9xt"), "te\xC3\xA9xt"},
      {"a big-endian mark is no mark here",
       raw("\xFE\xFF\0"
           "a"),
       raw("\xFE\xFF\0"
           "a")},
  };
  for (const auto& test : cases)
    EXPECT_EQ(Portable::registryFileText(test.bytes), test.text) << test.reason;
}

}  // namespace
