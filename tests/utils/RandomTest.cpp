/*
 * Checks the random numbers at two levels. RandomSequence and the two scaling functions are pure
 * arithmetic and are compared with exact numbers. The shared generator behind getDouble and
 * getBytes has no known seed here, so its tests look at range, spread, use from several threads
 * and independence from the C library's rand.
 */
#include <orvan/utils/Random.h>
#include <orvan/utils/SessionId.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "utils/RandomSequence.h"

namespace {

namespace Random = Orvan::Core::Random;

TEST(RandomSequence, IsTheMinimalStandardGeneratorScaledTo15Bits) {
  // x = x * 48271 mod (2^31 - 1) from the seed, each draw (x - 1) >> 16: the
  // same numbers on every system.
  const struct {
    // For the seed 2100 the first x is 2100 * 48271 = 101369100, below the modulus, and (x - 1) >>
    // 16 gives 1546.
    std::uint32_t seed;
    std::vector<int> draws;
  } cases[] = {
      {2100, {1546, 18616, 27540, 12572, 23166, 11420}},
      {2132, {1570, 9475, 2744, 29990, 22333, 13716}},
  };
  for (const auto& test : cases) {
    Random::RandomSequence sequence(test.seed);
    for (int expected : test.draws) EXPECT_EQ(sequence.next(), expected) << test.seed;
  }
}

TEST(RandomSequence, DrawsScaleToBothBoundsOfARangeAndOfAByte) {
  // A byte is the integer part of draw * 255 / 32767. Hence 255 needs the highest draw, 32767,
  // while 32766 gives 254.99 and so 254.
  const struct {
    int draw;
    double minimum, maximum, value;
    unsigned char byte;
  } cases[] = {
      {0, -1.0, 3.0, -1.0, 0},
      {32767, -1.0, 3.0, 3.0, 255},
      {16384, 0.0, 32767.0, 16384.0, 127},  // 127.5: the integer part
      {128, 2.0, 2.0, 2.0, 0},              // 0.996
      {129, 2.0, 2.0, 2.0, 1},              // 1.004
      {32766, 0.0, 1.0, 32766 / 32767.0, 254},
  };
  for (const auto& test : cases) {
    EXPECT_DOUBLE_EQ(Random::drawToRange(test.draw, test.minimum, test.maximum), test.value)
        << test.draw;
    EXPECT_EQ(Random::drawToByte(test.draw), test.byte) << test.draw;
  }
}

TEST(Random, DoublesStayInTheirRangeAndVary) {
  std::vector<double> values;
  for (int i = 0; i < 2000; ++i) values.push_back(Random::getDouble(-1.0, 3.0));
  for (double value : values) {
    ASSERT_GE(value, -1.0);
    ASSERT_LE(value, 3.0);
  }
  // One seed and one sequence: draws made within the same second still differ.
  EXPECT_NE(std::count(values.begin(), values.end(), values.front()),
            static_cast<std::ptrdiff_t>(values.size()));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::getDouble(2.0, 2.0), 2.0);
}

TEST(Random, BytesSpreadOverTheWholeByte) {
  // The fill value 0x5A is 90, between the two bounds counted below, so a buffer that was left
  // unfilled fails both checks.
  std::vector<unsigned char> bytes(4096, 0x5A);
  Random::getBytes(bytes.data(), bytes.size());
  const auto low =
      std::count_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b < 64; });
  const auto high =
      std::count_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b >= 192; });
  EXPECT_GT(low, 0);
  EXPECT_GT(high, 0);
  Random::getBytes(nullptr, 0);  // nothing to fill
}

TEST(Random, ThreadsShareTheGeneratorSafely) {
  // Concurrent first use: exactly one seeding, every draw under the lock (the
  // thread sanitizer build reports a race otherwise).
  std::vector<std::thread> threads;
  // One counter for each thread, so that the test itself adds no race. The counters are checked
  // after the joins, on the test's own thread.
  std::vector<int> outOfRange(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &outOfRange] {
      unsigned char bytes[16];
      for (int i = 0; i < 500; ++i) {
        const double value = Random::getDouble(0.0, 1.0);
        if (value < 0.0 || value > 1.0) ++outOfRange[t];
        Random::getBytes(bytes, sizeof bytes);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int count : outOfRange) EXPECT_EQ(count, 0);
}

TEST(Random, TheHostsRandSequenceIsLeftAlone) {
  std::srand(4242);
  // The elements of a braced list are evaluated from left to right, so these are the first, second
  // and third numbers after the seed.
  const int expected[] = {std::rand(), std::rand(), std::rand()};
  // The same seed starts the sequence again. One call of rand or srand inside the library calls
  // below would shift the numbers compared at the end.
  std::srand(4242);
  unsigned char bytes[32];
  Random::getDouble(0.0, 1.0);
  Random::getBytes(bytes, sizeof bytes);
  Orvan::Core::Portable::generateSessionId();
  for (int value : expected) EXPECT_EQ(std::rand(), value);
}

}  // namespace
