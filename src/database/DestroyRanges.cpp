#include "database/DestroyRanges.h"

#include <algorithm>

namespace Orvan {
namespace Core {

std::vector<IndexRange> destroyRanges(std::int32_t lastIndex, unsigned processors) {
  std::vector<IndexRange> ranges;
  if (lastIndex < 1) return ranges;
  // 64-bit arithmetic: near the top of the index space, from + size would
  // overflow a 32-bit integer.
  const std::int64_t n = lastIndex;
  const std::int64_t size =
      std::max<std::int64_t>(n / std::max(processors, 1u), minimumDestroyRange);
  ranges.reserve(static_cast<std::size_t>((n + size - 1) / size));
  for (std::int64_t from = 1; from <= n; from += size) {
    const std::int64_t to = from + std::min(size, n - from + 1) - 1;
    ranges.push_back({static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)});
  }
  return ranges;
}

}  // namespace Core
}  // namespace Orvan
