/*
 * Pins down the conversions between text and int, bool and hexadecimal bytes, mostly through
 * tables of inputs and expected results. The tests cover limits and malformed input as well as
 * ordinary values, and feed the output of each writing function to its reading counterpart to show
 * that the value survives. Malformed input raises no error in these functions: it gives zero,
 * false, fewer bytes or an unchecked byte value.
 */
#include <orvan/text/Conversion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;
using namespace std::string_literals;

// Zero stands for both a parsed zero and a failure, so a caller cannot tell "0" from "abc" by the
// result.
TEST(ToInt, ParsesOrGivesZero) {
  struct Case {
    // A std::string rather than a C string, so that the case with an embedded NUL keeps the "3"
    // behind it.
    std::string text;
    int expected;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"007", 7},
      {"0", 0},
      {"000", 0},
      {"+5", 5},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      // Leading zeros are dropped before base detection: no octal, no hex.
      {"010", 10},
      {"0x1A", 0},
      // After a sign the C runtime's base detection applies.
      {"-010", -8},
      {"-0x1A", -26},
      {"-0x80000000", INT_MIN},
      // Out of the 32-bit range, even where long has 64 bits.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"4294967296", 0},
      {"+0x80000000", 0},
      {"99999999999999999999", 0},
      {"-99999999999999999999", 0},
      // Anything left over spoils the whole text.
      {"12abc", 0},
      {"12 ", 0},
      {"12\0"s + "3", 0},
      {"abc", 0},
      {"-", 0},
      {"", 0},
      {"   ", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toInt(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(IntToString, FormatsDecimalAndReadsBack) {
  struct Case {
    int value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"}, {42, "42"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intToString(c.value), c.expected);
    // INT_MIN is the delicate value: its digits without the sign, 2147483648, do not fit into an
    // int.
    EXPECT_EQ(toInt(intToString(c.value)), c.value);
  }
}

TEST(BoolText, OnlyTrueInAnyCaseIsTrue) {
  EXPECT_EQ(boolToString(true), "True");
  EXPECT_EQ(boolToString(false), "False");
  EXPECT_TRUE(stringToBool(boolToString(true)));
  EXPECT_FALSE(stringToBool(boolToString(false)));

  for (const char* text : {"true", "TRUE", "tRuE"}) EXPECT_TRUE(stringToBool(text)) << text;
  // The whole text has to match, so a space on either side, a missing letter or an extra one gives
  // false.
  for (const char* text : {"1", "yes", " true", "true ", "", "truee", "tru", "false"}) {
    EXPECT_FALSE(stringToBool(text)) << "\"" << text << "\"";
  }
}

TEST(BytesToHex, TwoLowerCaseDigitsPerByteWithSeparatorsBetween) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x10};
  EXPECT_EQ(bytesToHex(bytes, 3, ":"), "00:ab:10");
  EXPECT_EQ(bytesToHex(bytes, 3), "00ab10");
  EXPECT_EQ(bytesToHex(bytes, 3, " - "), "00 - ab - 10");
  // Starts at the second byte, and a single byte gets no separator.
  EXPECT_EQ(bytesToHex(bytes + 1, 1, ":"), "ab");
  EXPECT_EQ(bytesToHex(bytes, 0, ":"), "");
  // With a count of zero the pointer may be null; a negative count, as below, also gives an empty
  // text.
  EXPECT_EQ(bytesToHex(nullptr, 0), "");
  EXPECT_EQ(bytesToHex(bytes, -1), "");
}

TEST(HexToBytes, StoresUpToTheMaximumAndTheCompletePairs) {
  struct Case {
    std::string text, separator;
    // The limit counts stored bytes, not characters of text; zero and negative limits store
    // nothing.
    int maximum;
    std::vector<unsigned char> expected;
  };
  // Pairs are found by position: the step is two digits plus the separator's length. In
  // "00xxAByy10" with a two-character separator they start at 0, 4 and 8, whatever stands between
  // them.
  const Case cases[] = {
      {"00:AB:10", ":", 16, {0x00, 0xAB, 0x10}},
      {"00:AB:10", ":", 2, {0x00, 0xAB}},
      {"00:AB:10", ":", 0, {}},
      {"00:AB:10", ":", -1, {}},
      {"00ab10", "", 16, {0x00, 0xAB, 0x10}},
      {"abc", "", 16, {0xAB}},             // half the length, rounded down
      {"00:AB:1", ":", 16, {0x00, 0xAB}},  // the last pair is incomplete
      {"", ":", 16, {}},
      {"00xxAByy10", "::", 16, {0x00, 0xAB, 0x10}},  // separator bytes are not read
      {"01--fF--7e", "--", 16, {0x01, 0xFF, 0x7E}},
  };
  for (const Case& c : cases) {
    // One byte more than the largest maximum of 16, so that a byte behind the stored ones exists
    // in each case.
    unsigned char destination[17];
    // The filler 0xEE occurs in none of the expected results, so an extra byte written behind them
    // shows.
    std::fill(std::begin(destination), std::end(destination), 0xEE);
    const int stored = hexToBytes(c.text, destination, c.maximum, c.separator);
    // Must stop the test on a mismatch, because the count is used below as a range end and an
    // index.
    ASSERT_EQ(stored, static_cast<int>(c.expected.size())) << "text: " << c.text;
    EXPECT_EQ(std::vector<unsigned char>(destination, destination + stored), c.expected)
        << "text: " << c.text;
    EXPECT_EQ(destination[stored], 0xEE) << "wrote past the count, text: " << c.text;
  }
}

TEST(HexToBytes, DigitsAreNotValidated) {
  struct Case {
    std::string pair;
    unsigned char expected;
  };
  // A byte is 16 times the first digit plus the second, cut to 8 bits. "zz" gives 16 * 35 + 35 =
  // 595, which leaves 83. The "\xff" literal is split because the 0 would otherwise be read as
  // part of the escape.
  const Case cases[] = {
      {"zz", static_cast<unsigned char>(16 * 35 + 35)},  // letters run on to 35
      {"g0", 0x00},                                      // 16 * 16, low 8 bits
      {"0-", '-'},                                       // any other byte counts as itself
      {"\xff"
       "0",
       0xF0},                                            // as a signed byte: 16 * -1
      {"ZZ", static_cast<unsigned char>(16 * 35 + 35)},  // upper case is lowered first
  };
  for (const Case& c : cases) {
    unsigned char byte = 0;
    ASSERT_EQ(hexToBytes(c.pair, &byte, 1), 1) << c.pair;
    EXPECT_EQ(byte, c.expected) << c.pair;
  }
}

TEST(HexToBytes, ReadsBackWhatBytesToHexWrote) {
  // Holds each byte value once, so both digits take all 16 values.
  std::vector<unsigned char> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
  for (const char* separator : {"", ":", ", "}) {
    const std::string text = bytesToHex(bytes.data(), 256, separator);
    std::vector<unsigned char> decoded(256);
    // The maximum equals the buffer size exactly, and the separator must be the one used for
    // writing.
    ASSERT_EQ(hexToBytes(text, decoded.data(), 256, separator), 256) << separator;
    EXPECT_EQ(decoded, bytes) << separator;
  }
}

}  // namespace
