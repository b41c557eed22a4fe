// The text forms of the four property types, checked through the tools (as a
// host reaches them from a descriptor) and through the typed virtual
// properties, which must follow the same rules.
#include <orvan/core/SingletonManager.h>
#include <orvan/properties/PropertiesOwner.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/types/Date.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace Orvan::Core;

constexpr std::int32_t kUntouched = 12345;

/// One property of each type, for its tool and its virtual-property class.
class TextSample : public PropertiesOwner {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Label, label, "")
  ORVAN_PROPERTY(Integer, Number, number, 0)
  ORVAN_PROPERTY(Boolean, Switch, switchedOn, false)
  ORVAN_PROPERTY(Date, Day, day, Date::unset())
  ORVAN_PROPERTIES_END()

  std::string getTypeName() const override { return "TextSample"; }
};

class PropertyTextTest : public ::testing::Test {
 protected:
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }
};

struct IntegerCase {
  std::string text;
  bool accepted;
  std::int32_t value;  // when accepted
};

TEST_F(PropertyTextTest, IntegerParse) {
  const IntegerCase cases[] = {
      {"42", true, 42},
      {"   42", true, 42},
      {"\t42", true, 42},  // not skipped before strtol, which skips it itself
      {"007", true, 7},    // leading zeros dropped: decimal, not octal
      {"0 0 9", true, 9},  // spaces and zeros skipped in any mix
      {"000", true, 0},
      {"   ", true, 0},
      {"+7", true, 7},
      {"-010", true, -8},  // a sign keeps the zero: octal
      {"-0x10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"", false, 0},
      {"0x1A", false, 0},  // its zero is skipped and "x1A" is left
      {"42 ", false, 0},
      {"12a", false, 0},
      {"-", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},  // would wrap to 0 if only truncated to 32 bits
      {"99999999999999999999", false, 0},
      {std::string("4\0", 2), false, 0},
  };
  const _PropertyTool& tool = *TextSample::Number_Tool_::getInstance();
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    std::int32_t value = kUntouched;
    EXPECT_EQ(tool.fromString(&value, c.text), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : kUntouched);

    TextSample::Number_Virtual_Property copy(kUntouched);
    EXPECT_EQ(copy.fromString(c.text), c.accepted);
    EXPECT_EQ(copy.value, c.accepted ? c.value : kUntouched);
  }
}

TEST_F(PropertyTextTest, IntegerFormatIsPlainDecimal) {
  const _PropertyTool& tool = *TextSample::Number_Tool_::getInstance();
  for (std::int32_t value : {0, 7, -8, INT32_MAX, INT32_MIN}) {
    const std::string expected = std::to_string(value);
    EXPECT_EQ(tool.toString(&value), expected);
    EXPECT_EQ(TextSample::Number_Virtual_Property(value).toString(), expected);
  }
}

TEST_F(PropertyTextTest, BooleanParseNeverFailsAndOnlyTrueIsTrue) {
  const struct {
    std::string text;
    bool value;
  } cases[] = {
      {"true", true}, {"TRUE", true}, {"True", true},   {"tRuE", true},   {"yes", false},
      {"1", false},   {"", false},    {" true", false}, {"false", false},
  };
  const _PropertyTool& tool = *TextSample::Switch_Tool_::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    for (bool start : {false, true}) {
      bool value = start;
      EXPECT_TRUE(tool.fromString(&value, c.text));
      EXPECT_EQ(value, c.value);
      TextSample::Switch_Virtual_Property copy(start);
      EXPECT_TRUE(copy.fromString(c.text));
      EXPECT_EQ(copy.value, c.value);
    }
  }
  bool yes = true, no = false;
  EXPECT_EQ(tool.toString(&yes), "True");
  EXPECT_EQ(tool.toString(&no), "False");
  EXPECT_EQ(TextSample::Switch_Virtual_Property(true).toString(), "True");
  EXPECT_EQ(TextSample::Switch_Virtual_Property(false).toString(), "False");
}

TEST_F(PropertyTextTest, StringFormatEscapesAndParsesBack) {
  const struct {
    std::string value;
    std::string text;
  } cases[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\temp)", R"("C:\\temp")"},
      {R"(\")", R"("\\\"")"},  // a backslash before a quote
      {R"(end\)", R"("end\\")"},
      {R"(\\")", R"("\\\\\"")"},
      {"\"", R"("\"")"},
  };
  const _PropertyTool& tool = *TextSample::Label_Tool_::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE("value [" + c.value + "]");
    EXPECT_EQ(tool.toString(&c.value), c.text);
    EXPECT_EQ(TextSample::Label_Virtual_Property(c.value).toString(), c.text);

    std::string back = "untouched";
    EXPECT_TRUE(tool.fromString(&back, c.text));
    EXPECT_EQ(back, c.value);
    TextSample::Label_Virtual_Property copy("untouched");
    EXPECT_TRUE(copy.fromString(c.text));
    EXPECT_EQ(copy.value, c.value);
  }
}

TEST_F(PropertyTextTest, StringParseUnescapesHandWrittenText) {
  const _PropertyTool& tool = *TextSample::Label_Tool_::getInstance();
  std::string value;
  // Unescaped quotes inside are kept; a lone backslash stays.
  EXPECT_TRUE(tool.fromString(&value, R"("a"b")"));
  EXPECT_EQ(value, R"(a"b)");
  EXPECT_TRUE(tool.fromString(&value, R"("a\b")"));
  EXPECT_EQ(value, R"(a\b)");
}

TEST_F(PropertyTextTest, StringParseRejectsTextWithoutEnclosingQuotes) {
  const std::string rejected[] = {
      "",          // nothing at all
      "\"",        // one quote is both ends of nothing
      "plain",     // no quotes
      "\"open",    // no closing quote
      "close\"",   // no opening quote
      "'single'",  // the wrong quote character
      " \"x\"",    // a blank before the opening quote
  };
  const _PropertyTool& tool = *TextSample::Label_Tool_::getInstance();
  for (const std::string& text : rejected) {
    SCOPED_TRACE("text [" + text + "]");
    std::string value = "untouched";
    EXPECT_FALSE(tool.fromString(&value, text));
    EXPECT_EQ(value, "untouched");
    TextSample::Label_Virtual_Property copy("untouched");
    EXPECT_FALSE(copy.fromString(text));
    EXPECT_EQ(copy.value, "untouched");
  }
}

void expectDate(const Date& date, std::int32_t year, std::int32_t month, std::int32_t day) {
  EXPECT_EQ(date.year, year);
  EXPECT_EQ(date.month, month);
  EXPECT_EQ(date.day, day);
}

TEST_F(PropertyTextTest, DateUsesTheDateTextFormAndKeepsTheValueOnBadText) {
  const _PropertyTool& tool = *TextSample::Day_Tool_::getInstance();
  Date date(2024, 2, 29);
  EXPECT_EQ(tool.toString(&date), "2024-02-29");
  EXPECT_EQ(TextSample::Day_Virtual_Property(date).toString(), "2024-02-29");
  EXPECT_EQ(TextSample::Day_Virtual_Property().toString(), "");  // the unset date

  EXPECT_TRUE(tool.fromString(&date, "1999-12-31"));
  expectDate(date, 1999, 12, 31);
  for (const char* bad : {"1999-13-01", "1999-00-10", "yesterday"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(tool.fromString(&date, bad));
    expectDate(date, 1999, 12, 31);
    TextSample::Day_Virtual_Property copy(date);
    EXPECT_FALSE(copy.fromString(bad));
    expectDate(copy.value, 1999, 12, 31);
  }
  EXPECT_TRUE(tool.fromString(&date, ""));
  expectDate(date, -1, -1, -1);
}

}  // namespace
