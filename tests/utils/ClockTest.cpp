/*
 * Checks the timer arithmetic on hand-made readings, then the real clock: the counter has to
 * advance, and getLocalTime has to agree with the C library.
 */
#include <orvan/utils/Clock.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace {

using Orvan::Core::Portable::Timer;

Timer at(std::int64_t frequency, std::int64_t counter) {
  Timer timer;
  timer.frequency = frequency;
  timer.counter = counter;
  return timer;
}

// Multiplying comes before dividing: 10 counts at 3 Hz give 10000 / 3 = 3333. The last row yields
// more milliseconds than 32 bits hold, so the result must be wider.
TEST(Timer, MillisecondsAreCounterTimes1000OverFrequencyRoundedDown) {
  const struct {
    std::int64_t frequency, counter, milliseconds;
  } cases[] = {
      {1000, 5, 5},
      {3, 10, 3333},
      {10000000, 9999, 0},
      {10000000, 10000, 1},
      {10000000, 864000000000000, 86400000000},  // 1000 days at 10 MHz
  };
  for (const auto& test : cases)
    EXPECT_EQ(Timer::getMilliseconds(at(test.frequency, test.counter)), test.milliseconds)
        << test.counter << " at " << test.frequency;
}

// At 1000 Hz the counter equals milliseconds. From 2^32 - 1 to 2^32 + 5 the low halves are
// 4294967295 and 5, whose unsigned difference is 6.
TEST(Timer, ElapsedIsTheDifferenceOn32Bits) {
  const std::int64_t wrap = std::int64_t(1) << 32;
  const struct {
    std::int64_t start, end;
    std::uint32_t elapsed;
  } cases[] = {
      {1000, 1500, 500},
      {wrap - 1, wrap + 5, 6},  // across the 32-bit boundary of the readings
      {0, wrap, 0},             // a whole cycle of 4294967296 ms wraps to nothing
      {0, wrap - 1, 4294967295u},
      {10, wrap + 20, 10},
  };
  for (const auto& test : cases)
    EXPECT_EQ(Timer::elapsed(at(1000, test.start), at(1000, test.end)), test.elapsed)
        << test.start << " to " << test.end;
}

TEST(Timer, CounterAdvancesWhileTheFrequencyStays) {
  Timer first;
  Timer::start(first);
  ASSERT_GT(first.frequency, 0);
  // The copy carries the frequency along, since update is expected to renew the counter alone.
  Timer later = first;
  Orvan::Core::Portable::sleep(2);
  Timer::update(later);
  EXPECT_EQ(later.frequency, first.frequency);
  EXPECT_GT(later.counter, first.counter);
}

TEST(LocalTime, FieldsAreTheCalendarsLocalTime) {
  // Hour, minute, second and weekday start at -1 because 0 is a real value for them and would hide
  // an output left unwritten.
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1, weekday = -1;
  std::tm expected{};
  // Retried when the second changes between the two readings.
  for (;;) {
    const std::time_t before = std::time(nullptr);
    Orvan::Core::Portable::getLocalTime(year, month, day, &hour, &minute, &second, &weekday);
    const std::time_t after = std::time(nullptr);
    if (before != after) continue;
    expected = *std::localtime(&before);
    break;
  }
  EXPECT_EQ(year, expected.tm_year + 1900);
  EXPECT_EQ(month, expected.tm_mon + 1);
  EXPECT_EQ(day, expected.tm_mday);
  EXPECT_EQ(hour, expected.tm_hour);
  EXPECT_EQ(minute, expected.tm_min);
  EXPECT_EQ(second, expected.tm_sec);
  EXPECT_EQ(weekday, expected.tm_wday);

  // Only the date asked for: the optional outputs are skipped.
  int dateOnlyYear = 0, dateOnlyMonth = 0, dateOnlyDay = 0;
  Orvan::Core::Portable::getLocalTime(dateOnlyYear, dateOnlyMonth, dateOnlyDay);
  // The year may have turned since the first reading, so it is compared with >=, and month and day
  // only by range.
  EXPECT_GE(dateOnlyYear, year);
  EXPECT_GE(dateOnlyMonth, 1);
  EXPECT_LE(dateOnlyMonth, 12);
  EXPECT_GE(dateOnlyDay, 1);
  EXPECT_LE(dateOnlyDay, 31);
}

}  // namespace
