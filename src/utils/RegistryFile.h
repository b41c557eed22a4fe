// Reading registry values from the text of a registry export file, for systems
// that have no registry. Internal to the library: the tests reach it through
// the internal target.
//
// A file's bytes become text with `registryFileText`; the lookup reads UTF-8
// in the export format: an optional "Windows Registry Editor Version 5.00"
// line (or "REGEDIT4" in the older form), section lines naming a key with its
// hive,
//   [HKEY_CURRENT_USER\SOFTWARE\Orvan Software\Demo]
// and below each section the key's values, one a line:
//   "Name"="text"          a string, with \\ for a backslash and \" for a quote
//   @="text"               the key's default value
//   "Name"=dword:0000002a  a 32-bit number
//   "Name"=hex:01,02,...   binary data, hex(n):... for the other types; long
//                          data continues on indented lines after a trailing "\"
//   "Name"=-               the value removed
// Key and value names compare ignoring ASCII case, as in the registry. A key
// exists when a section names it or one of its subkeys; a later line for the
// same value replaces an earlier one. Lines of any other form are ignored.
#pragma once

#include <istream>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

enum class RegistryFileLookup {
  keyMissing,    ///< no section names the key or one of its subkeys
  valueMissing,  ///< the key exists without the value
  notString,     ///< the value has another type than string
  found          ///< the value is a string
};

/// The text of a registry file whose bytes are `bytes`, in UTF-8: UTF-16LE
/// after a byte-order mark (what Windows' registry editor exports by
/// default), UTF-8 without its byte-order mark, and any other bytes as they
/// are (UTF-8 without a mark, or the older form's 8-bit text). In UTF-16 an
/// unpaired surrogate becomes U+FFFD and an odd last byte is dropped.
std::string registryFileText(const std::string& bytes);

/// Looks the value `valueName` (empty: the default value) of the key `keyPath`
/// (with its hive, "HKEY_CURRENT_USER\SOFTWARE\...") up in `text`; on `found`
/// the value's text is in `value`.
RegistryFileLookup findRegistryFileValue(std::istream& text, const std::string& keyPath,
                                         const std::string& valueName, std::string& value);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
