/*
 * Compares destroyRanges with a table of expected results. The indices 1 to lastIndex are cut into
 * consecutive ranges that include both ends, each as long as lastIndex divided by the processor
 * count but at least 16, and the last one takes what is left.
 */
#include "database/DestroyRanges.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace Orvan {
namespace Core {
// Googletest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// IndexRange.
void PrintTo(const IndexRange& range, std::ostream* out) { *out << range.from << "-" << range.to; }
}  // namespace Core
}  // namespace Orvan

namespace {

using Orvan::Core::destroyRanges;
using Orvan::Core::IndexRange;

TEST(DestroyRanges, CutsTheIndicesIntoOneRangePerProcessorOfAtLeastSixteen) {
  constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t lastIndex;
    unsigned processors;
    std::vector<IndexRange> expected;
  };
  // 1001 on 8 processors gives ranges of 125 and a ninth for index 1001. Zero processors count as
  // one. In the last case the final range starts at top itself, where stepping past its end would
  // overflow int32.
  const Case cases[] = {
      {0, 8, {}},
      {-5, 8, {}},
      {1, 8, {{1, 1}}},
      {5, 8, {{1, 5}}},
      {16, 1, {{1, 16}}},
      {17, 1, {{1, 17}}},
      {33, 2, {{1, 16}, {17, 32}, {33, 33}}},
      {64, 4, {{1, 16}, {17, 32}, {33, 48}, {49, 64}}},
      {100, 8, {{1, 16}, {17, 32}, {33, 48}, {49, 64}, {65, 80}, {81, 96}, {97, 100}}},
      {1000,
       8,
       {{1, 125},
        {126, 250},
        {251, 375},
        {376, 500},
        {501, 625},
        {626, 750},
        {751, 875},
        {876, 1000}}},
      {1001,
       8,
       {{1, 125},
        {126, 250},
        {251, 375},
        {376, 500},
        {501, 625},
        {626, 750},
        {751, 875},
        {876, 1000},
        {1001, 1001}}},
      {40, 0, {{1, 40}}},
      {top, 1, {{1, top}}},
      {top, 3, {{1, 715827882}, {715827883, 1431655764}, {1431655765, top - 1}, {top, top}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message()
                 << test.lastIndex << " indices on " << test.processors << " processors");
    EXPECT_EQ(destroyRanges(test.lastIndex, test.processors), test.expected);
  }
}

}  // namespace
