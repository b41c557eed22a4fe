// How a clear of the entity database cuts its indices into jobs.
#pragma once

#include <cstdint>
#include <vector>

namespace Orvan {
namespace Core {

/// An inclusive range of indices.
struct IndexRange {
  std::int32_t from;
  std::int32_t to;
  bool operator==(const IndexRange& other) const { return from == other.from && to == other.to; }
};

/// Indices handled by one destroyer at least.
constexpr std::int32_t minimumDestroyRange = 16;

/// Cuts 1 to `lastIndex` into consecutive ranges of lastIndex / processors
/// indices, but at least 16 (the last range takes what is left). No range for a
/// lastIndex below 1; a processor count of 0 counts as 1.
std::vector<IndexRange> destroyRanges(std::int32_t lastIndex, unsigned processors);

}  // namespace Core
}  // namespace Orvan
