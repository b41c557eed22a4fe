// Looks values up in arbitrary registry export text, as it is and as decoded
// from a file's bytes. Whatever the text holds, sections and value lines
// appended after it decide the answer: a section for the key makes it exist, a
// string line for the value makes it found with that value (quotes and
// backslashes escaped), and a removal line makes it missing again. Names
// compare ignoring ASCII case.
#include "utils/RegistryFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using Orvan::Core::Portable::findRegistryFileValue;
using Orvan::Core::Portable::RegistryFileLookup;
using Orvan::Core::Portable::registryFileText;

namespace {

RegistryFileLookup lookUp(const std::string& text, const std::string& key, const std::string& name,
                          std::string& value) {
  std::istringstream stream(text);
  return findRegistryFileValue(stream, key, name, value);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

/// Whether `text` can stand on one line of a section or value without the
/// reader's trimming of trailing blanks changing it.
bool fitsOneLine(const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) return false;
  return text.empty() || (text.back() != ' ' && text.back() != '\t');
}

std::string flipCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string key = provider.ConsumeRandomLengthString(40);
  const std::string name = provider.ConsumeRandomLengthString(20);
  const std::string newValue = provider.ConsumeRandomLengthString(20);
  const std::string text = provider.ConsumeRemainingBytesAsString();

  // `value` means something only on `found`; a later removal line may leave an
  // earlier text in it.
  std::string value;
  lookUp(text, key, name, value);
  // Any bytes decode to some text, whatever their form; a UTF-8 mark just goes.
  lookUp(registryFileText(text), key, name, value);
  FUZZ_CHECK(registryFileText("\xEF\xBB\xBF" + text) == text);

  // The key and value lines below are only well-formed for names that fit a
  // line and a key that a section can name.
  if (key.empty() || key[0] == '-' || !fitsOneLine(key) || !fitsOneLine(name) ||
      newValue.find_first_of("\r\n") != std::string::npos)
    return 0;
  const std::string section = "\n[" + flipCase(key) + "]\n";
  const std::string nameField = name.empty() ? "@" : quoted(flipCase(name));

  std::string found;
  FUZZ_CHECK(lookUp(text + section, key, name, found) != RegistryFileLookup::keyMissing);
  FUZZ_CHECK(lookUp(text + "\n[" + key + "\\Sub]\n", key, name, found) !=
             RegistryFileLookup::keyMissing);

  const std::string withValue = text + section + nameField + "=" + quoted(newValue) + "\n";
  found.clear();
  FUZZ_CHECK(lookUp(withValue, key, name, found) == RegistryFileLookup::found && found == newValue);
  FUZZ_CHECK(lookUp(withValue + nameField + "=dword:00000001\n", key, name, found) ==
             RegistryFileLookup::notString);
  FUZZ_CHECK(lookUp(withValue + section + nameField + "=-\n", key, name, found) ==
             RegistryFileLookup::valueMissing);
  return 0;
}
