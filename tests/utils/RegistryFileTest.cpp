#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "utils/RegistryFile.h"

namespace {

namespace Portable = Orvan::Core::Portable;
using Portable::RegistryFileLookup;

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

const std::string user = "HKEY_CURRENT_USER\\SOFTWARE\\Orvan Software\\";

TEST(RegistryFile, FindsStringValuesAndTellsWhatIsMissing) {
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
  for (const char* lineEnd : {"\n", "\r\n"}) {
    for (const auto& test : cases) {
      std::istringstream text(joined(lineEnd));
      std::string value;
      EXPECT_EQ(Portable::findRegistryFileValue(text, test.key, test.name, value), test.lookup)
          << test.key << " " << test.name;
      if (test.lookup == RegistryFileLookup::found) {
        EXPECT_EQ(value, test.value) << test.name;
      }
    }
  }
}

}  // namespace
