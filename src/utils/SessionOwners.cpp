#include "utils/SessionOwners.h"

#include <cstdint>
#include <string>
#include <vector>

#include "utils/FilesystemBackend.h"
#include "utils/ProcessBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

const char markerSuffix[] = ".owner";
constexpr std::size_t markerSuffixLength = sizeof markerSuffix - 1;
/// Far more than any marker needs; a larger file is not one of ours.
constexpr std::size_t markerLimit = 4096;

/// A marker's fields.
struct Owner {
  std::string product;
  std::string user;
  std::uint64_t process = 0;
  std::uint64_t started = 0;
};

std::string markerText(const Owner& owner) {
  return "orvan session owner 1\nproduct " + owner.product + "\nuser " + owner.user + "\nprocess " +
         std::to_string(owner.process) + "\nstarted " + std::to_string(owner.started) + "\n";
}

/// The decimal number that is the whole of `text`.
bool parseNumber(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t result = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    const std::uint64_t next = result * 10 + static_cast<std::uint64_t>(digit - '0');
    if (next / 10 != result) return false;  // overflow
    result = next;
  }
  value = result;
  return true;
}

/// Reads a marker's text back; false for anything that `markerText` did not
/// write.
bool parseMarker(const std::string& text, Owner& owner) {
  static const char* const prefixes[] = {"orvan session owner 1", "product ", "user ", "process ",
                                         "started "};
  std::vector<std::string> values;
  std::size_t start = 0;
  for (const char* prefix : prefixes) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    const std::string head(prefix);
    if (line.compare(0, head.size(), head) != 0) return false;
    values.push_back(line.substr(head.size()));
    start = end + 1;
  }
  if (start != text.size() || !values[0].empty()) return false;
  owner.product = values[1];
  owner.user = values[2];
  return parseNumber(values[3], owner.process) && parseNumber(values[4], owner.started);
}

/// A name that the session identifiers can have: lower-case letters only.
bool isSessionIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (const char letter : name)
    if (letter < 'a' || letter > 'z') return false;
  return true;
}

/// Whether the process that the marker names has ended: no process has its
/// id, or the one that has it started at another time. A process that the
/// system will not let be inspected counts as running.
bool ownerEnded(const Owner& owner) {
  std::uint64_t started = 0;
  switch (backend::processLife(owner.process, started)) {
    case backend::ProcessLife::Ended:
      return true;
    case backend::ProcessLife::Running:
      return started != owner.started;
    case backend::ProcessLife::Unknown:
      break;
  }
  return false;
}

}  // namespace

bool writeSessionOwner(const std::string& parent, const std::string& identifier,
                       const std::string& product) {
  Owner owner;
  owner.product = product;
  owner.user = backend::userName();
  owner.process = backend::processId();
  if (backend::processLife(owner.process, owner.started) != backend::ProcessLife::Running)
    return false;
  return backend::writeNewFile(parent + "/" + identifier + markerSuffix, markerText(owner));
}

int removeStaleSessions(const std::string& parent, const std::string& ownIdentifier,
                        const std::string& product) {
  std::vector<std::string> names;
  if (!backend::listFolder(parent, names)) return 0;
  const std::string user = backend::userName();
  int removed = 0;
  for (const std::string& name : names) {
    if (name.size() <= markerSuffixLength ||
        name.compare(name.size() - markerSuffixLength, markerSuffixLength, markerSuffix) != 0)
      continue;
    const std::string identifier = name.substr(0, name.size() - markerSuffixLength);
    if (!isSessionIdentifier(identifier) || identifier == ownIdentifier) continue;
    const std::string marker = parent + "/" + name;
    std::string text;
    Owner owner;
    if (!backend::readOwnFile(marker, markerLimit, text) || !parseMarker(text, owner)) continue;
    if (owner.product != product || owner.user != user || !ownerEnded(owner)) continue;
    // The marker goes only once the folder is gone, so that what is left of
    // a folder keeps its marker for a later call. Other processes may remove
    // the same folders at the same time: the one whose removal of the marker
    // succeeds counts the session, and only that one.
    const backend::RemoveResult result = backend::removeOwnTree(parent + "/" + identifier);
    if (result != backend::RemoveResult::Removed && result != backend::RemoveResult::Missing)
      continue;
    if (backend::removeFile(marker) == backend::RemoveResult::Removed) ++removed;
  }
  return removed;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
