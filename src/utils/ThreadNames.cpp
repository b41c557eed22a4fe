/*
 * Shortens a name by cutting out its middle, counting in bytes and moving each cut off UTF-8
 * continuation bytes.
 */
#include "utils/ThreadNames.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string shortenThreadName(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  const std::string marker = "~";
  if (limit <= marker.size() + 1) {
    // No room for both ends: keep what fits of the head.
    std::size_t head = limit;
    while (head > 0 && isContinuationByte(name[head])) --head;
    return name.substr(0, head);
  }
  const std::size_t budget = limit - marker.size();
  // With a limit of 15, the budget is 14, the tail gets 8 bytes and the head 6.
  const std::size_t tailSize = (budget + 2) / 2;
  std::size_t head = budget - tailSize;
  while (head > 0 && isContinuationByte(name[head])) --head;
  // The tail's cut moves forward, as moving back would exceed `limit`.
  std::size_t tailStart = name.size() - tailSize;
  while (tailStart < name.size() && isContinuationByte(name[tailStart])) ++tailStart;
  return name.substr(0, head) + marker + name.substr(tailStart);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
