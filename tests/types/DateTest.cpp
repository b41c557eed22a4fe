/*
 * Fixes how Date reads and writes text, judges validity, sorts and serializes. The limits differ
 * by route: parse checks month and day, while the constructor from three numbers stores what it is
 * given and leaves the judgement to isValid and toString. The unset date, -1 in all three fields,
 * corresponds to empty text and returns in several tests as the edge case.
 */
#include <orvan/types/Date.h>

#include <orvan/IO/MemoryStream.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/template/Serializer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

using Orvan::ExceptionCore;
using Orvan::Core::Date;
using Orvan::Core::MemoryStream;
using Orvan::Core::Serializer;
using Bytes = std::vector<std::uint8_t>;

/// The most negative field value: its magnitude has no 32-bit form, so
/// negating, subtracting or widening it carelessly goes wrong.
constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();

void expectFields(const Date& date, std::int32_t year, std::int32_t month, std::int32_t day) {
  EXPECT_EQ(date.year, year);
  EXPECT_EQ(date.month, month);
  EXPECT_EQ(date.day, day);
}

TEST(Date, ParseAcceptsYearMonthDayAsTheCScannerReadsThem) {
  const struct {
    const char* text;
    std::int32_t year, month, day;
  } accepted[] = {
      {"2048-3-5", 2048, 3, 5},
      {"2048-03-05", 2048, 3, 5},
      {"987-3-5", 987, 3, 5},
      {"0-1-1", 0, 1, 1},
      {"2048-02-31", 2048, 2, 31},  // no month-length check
      {"2048-12-31", 2048, 12, 31},
      {"2048-03-05T10:00", 2048, 3, 5},  // the rest is ignored
      {"2048-3-5-7", 2048, 3, 5},
      {" \t2048-\n3- 5", 2048, 3, 5},  // white space before each number
      {"+2048-+3-+5", 2048, 3, 5},
      {"0002048-003-005", 2048, 3, 5},
      {"2147483647-1-1", 2147483647, 1, 1},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    // The start value differs from each row in year and day, so a parse that answers true without
    // storing anything is caught.
    Date date(1, 2, 3);
    EXPECT_TRUE(date.parse(c.text));
    expectFields(date, c.year, c.month, c.day);
  }
}

// A rejected text must leave all three fields alone even when the fault comes last: in
// "2048-01-32" year and month are fine before the day fails.
TEST(Date, ParseRejectsAndLeavesTheDateUnchanged) {
  const struct {
    const char* text;
    const char* why;
  } rejected[] = {
      {"2048-13-01", "month above 12"},
      {"2048-00-10", "month 0"},
      {"2048-01-32", "day above 31"},
      {"2048-01-00", "day 0"},
      {"2048/03/05", "slash separators: month and day stay -1"},
      {"2048-03", "no day"},
      {"2048", "year alone"},
      {"-1-1-1", "negative year"},
      {"2048--3-5", "negative month"},
      {"2048 -3-5", "white space before a separator"},
      {"2048-x-5", "no digits for the month"},
      {"-2048", "sign without the rest"},
      {" ", "white space only"},
      {"date", "no number"},
      {"2147483648-1-1", "year one above the 32-bit range"},
      {"-2147483648-1-1", "the most negative year"},
      {"-2147483649-1-1", "year one below the 32-bit range"},
      {"2048--2147483648-1", "the most negative month"},
      {"2048-1--2147483648", "the most negative day"},
      {"99999999999999999999-1-1", "year far outside the 32-bit range"},
      {"2048-4294967299-1", "month that a 32-bit wrap would turn into 3"},
      {"2048-1-4294967297", "day that a 32-bit wrap would turn into 1"},
  };
  for (const auto& c : rejected) {
    SCOPED_TRACE(c.why);
    Date date(1, 2, 3);
    EXPECT_FALSE(date.parse(c.text)) << c.text;
    expectFields(date, 1, 2, 3);
  }
  Date date(1, 2, 3);
  // The length is given because a string made from the bare literal would end at the zero byte.
  // This one keeps the "-05", yet parse must see just "2048-01".
  EXPECT_FALSE(date.parse(std::string("2048-01\0-05", 11))) << "the text ends at a zero byte";
  expectFields(date, 1, 2, 3);
}

/// The local date by the C library's own clock, as year, month and day.
Date localDateNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return Date(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

TEST(Date, DefaultIsTodaysLocalDate) {
  // Read the clock on both sides, in case midnight passes in between.
  const Date before = localDateNow();
  const Date today;
  const Date after = localDateNow();
  EXPECT_TRUE(today.toString() == before.toString() || today.toString() == after.toString())
      << today.toString() << " is neither " << before.toString() << " nor " << after.toString();
  EXPECT_TRUE(today.isValid());
}

TEST(Date, EmptyTextIsTheUnsetDate) {
  // Starting from a real date shows that empty text succeeds by overwriting the fields with -1,
  // unlike " ", which parse rejects.
  Date date(2048, 3, 5);
  EXPECT_TRUE(date.parse(""));
  expectFields(date, -1, -1, -1);
  EXPECT_FALSE(date.isValid());
  EXPECT_EQ(date.toString(), "");

  Date back(date.toString());  // the unset date survives text and back
  expectFields(back, -1, -1, -1);
  expectFields(Date::unset(), -1, -1, -1);
}

TEST(Date, TextConstructorThrowsOnlyForRejectedText) {
  expectFields(Date("2048-03-05"), 2048, 3, 5);
  for (const char* text : {"2048/03/05", "2048-13-01", "1e3"}) {
    SCOPED_TRACE(text);
    try {
      // Braces matter here: with parentheses, Date date(std::string(text)) would declare a
      // function named date, and nothing would be constructed or thrown.
      Date date{std::string(text)};
      ADD_FAILURE() << "accepted";
    } catch (const ExceptionCore& e) {
      EXPECT_EQ(e.getType(), "ExceptionCore");
      EXPECT_EQ(e.getMessage(), "invalid date format");
      EXPECT_EQ(e.getFunction(), "Orvan::Core::Date::Date");
    }
  }
}

// Validity has lower bounds alone: year from 0, month and day from 1. Text is padded to 4, 2 and 2
// digits, and longer numbers are not cut. A valid date's text need not parse again: "2048-14-01"
// has a month above 12.
TEST(Date, ValidityAndTextForm) {
  const struct {
    Date date;
    bool valid;
    const char* text;
  } cases[] = {
      {Date(2048, 3, 5), true, "2048-03-05"},
      {Date(987, 3, 5), true, "0987-03-05"},
      {Date(0, 1, 1), true, "0000-01-01"},
      {Date(2048, 14, 1), true, "2048-14-01"},  // stored unchecked, still valid
      {Date(123456, 10, 200), true, "123456-10-200"},
      {Date(-1, 1, 1), false, ""},
      {Date(2048, 0, 1), false, ""},
      {Date(2048, 1, 0), false, ""},
      {Date(lowest, 1, 1), false, ""},
      {Date(2048, lowest, 1), false, ""},
      {Date(2048, 1, lowest), false, ""},
      {Date::unset(), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.date.isValid(), c.valid);
    EXPECT_EQ(c.date.toString(), c.text);
  }
}

// Unequal pairs appear in both orders, and equal dates must compare false, as sorting needs. The
// unset date comes before year 0 because its year is -1. Wrapped to 32 bits, -2147483648 - 2048
// would be 2147481600, a positive number, and reverse the order.
TEST(Date, OrdersByYearThenMonthThenDay) {
  const struct {
    Date left, right;
    bool less;
  } cases[] = {
      {Date(1024, 12, 31), Date(2048, 1, 1), true},
      {Date(2048, 1, 1), Date(1024, 12, 31), false},
      {Date(2048, 1, 31), Date(2048, 2, 1), true},
      {Date(2048, 2, 1), Date(2048, 1, 31), false},
      {Date(2048, 2, 1), Date(2048, 2, 2), true},
      {Date(2048, 2, 2), Date(2048, 2, 1), false},
      {Date(2048, 2, 2), Date(2048, 2, 2), false},
      {Date::unset(), Date(0, 1, 1), true},
      {Date(0, 1, 1), Date::unset(), false},
      // The whole 32-bit range: an order computed by subtraction overflows.
      {Date(lowest, 1, 1), Date(2048, 1, 1), true},
      {Date(2048, 1, 1), Date(lowest, 1, 1), false},
      {Date(2048, lowest, 1), Date(2048, 1, 1), true},
      {Date(2048, 1, 1), Date(2048, lowest, 1), false},
      {Date(2048, 1, lowest), Date(2048, 1, 1), true},
      {Date(2048, 1, 1), Date(2048, 1, lowest), false},
      {Date(lowest, 1, 1), Date(2147483647, 1, 1), true},
      {Date(2147483647, 1, 1), Date(lowest, 1, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left.toString() + " < " + c.right.toString());
    EXPECT_EQ(c.left < c.right, c.less);
  }
}

TEST(Date, SerializesAsThreeSignedIntegers) {
  MemoryStream stream;
  Serializer serializer(&stream);
  serializer << Date(2048, 3, 5) << Date::unset();
  // Each field takes four bytes, lowest byte first: 2048 is 0x800 and becomes 00 08 00 00. The
  // unset date is written like any other, as twelve FF bytes.
  const Bytes expected = {0x00, 0x08, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(stream.getBytes(), expected);

  Date first(1, 1, 1), second(1, 1, 1);
  // No rewind is needed after writing: the first read starts at byte 0, so the dates come back in
  // the order written.
  serializer >> first >> second;
  expectFields(first, 2048, 3, 5);
  expectFields(second, -1, -1, -1);

  MemoryStream extremes;
  Serializer both(&extremes);
  // Invalid values must survive as well, so neither direction may validate the date.
  both << Date(lowest, 2147483647, lowest);
  const Bytes extremeBytes = {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF,
                              0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
  EXPECT_EQ(extremes.getBytes(), extremeBytes);
  Date read(1, 1, 1);
  both >> read;
  expectFields(read, lowest, 2147483647, lowest);
}

// The ten bytes hold the year, the month and half of the day. The throw at the day leaves 2048 and
// 3 from the stream beside the 1 from the constructor, so unlike parse this is not all or nothing.
TEST(Date, AShortReadKeepsTheFieldsAlreadyRead) {
  MemoryStream stream(Bytes{0x00, 0x08, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00});
  Serializer serializer(&stream);
  Date date(1, 1, 1);
  try {
    serializer >> date;
    ADD_FAILURE() << "a date read from 10 bytes did not throw";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "unable to read a 32 bits integer");
  }
  expectFields(date, 2048, 3, 1);
}

}  // namespace
