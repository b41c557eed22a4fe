// The binary forms of the four property types, written and read by their
// tools through a Serializer over a MemoryStream.
#include <orvan/IO/MemoryStream.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/properties/PropertiesOwner.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/template/Serializer.h>
#include <orvan/types/Date.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;
using Bytes = std::vector<std::uint8_t>;

// The defaults are chosen to show the encoding: a negative number for the sign, and a date whose
// year needs two bytes.
class Record : public PropertiesOwner {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Title, title, "ab")
  ORVAN_PROPERTY(Integer, Offset, offset, -2)
  ORVAN_PROPERTY(Boolean, Active, active, true)
  ORVAN_PROPERTY(Date, Due, due, Date(2024, 2, 29))
  ORVAN_PROPERTIES_END()

  std::string getTypeName() const override { return "Record"; }
};

class PropertyBinaryTest : public ::testing::Test {
 protected:
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }

  // Builds a new list on each call. Its pointers lead into the fixture's record, so every list
  // reaches the same fields.
  std::vector<PropertyDescriptor> properties() {
    std::vector<PropertyDescriptor> list;
    record.getProperties(list);
    return list;
  }

  Record record;
};

TEST_F(PropertyBinaryTest, EachTypeHasItsFixedByteLayout) {
  // In declaration order. Numbers take four bytes, lowest first: -2 is FFFFFFFE and 2024 is
  // 0x07E8, written E8 07 00 00. A string is its length and then its characters, without a
  // terminator; a boolean is one byte; a date is year, month and day.
  const Bytes expected[] = {
      {2, 0, 0, 0, 'a', 'b'},
      {0xFE, 0xFF, 0xFF, 0xFF},
      {1},
      {0xE8, 0x07, 0, 0, 2, 0, 0, 0, 29, 0, 0, 0},
  };
  const std::vector<PropertyDescriptor> list = properties();
  ASSERT_EQ(list.size(), 4u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].name);
    // A new stream for each property, so that its bytes can be compared from the start.
    MemoryStream stream;
    Serializer serializer(&stream);
    EXPECT_EQ(&list[i].tool->writeValue(list[i].value, serializer), &serializer);
    EXPECT_EQ(stream.getBytes(), expected[i]);
  }
}

TEST_F(PropertyBinaryTest, ValuesReadBackFromTheirBytes) {
  MemoryStream stream;
  Serializer serializer(&stream);
  // Neither names nor separators are written, so the values must be read back in this same order.
  for (const PropertyDescriptor& d : properties()) d.tool->writeValue(d.value, serializer);

  // Every field gets a different value first, otherwise a read that did nothing would pass.
  record.title = "";
  record.offset = 0;
  record.active = false;
  record.due = Date::unset();
  for (const PropertyDescriptor& d : properties())
    EXPECT_EQ(&d.tool->readValue(d.value, serializer), &serializer);

  EXPECT_EQ(record.title, "ab");
  EXPECT_EQ(record.offset, -2);
  EXPECT_TRUE(record.active);
  EXPECT_EQ(record.due.toString(), "2024-02-29");
  // The reads used up exactly the 6 + 4 + 1 + 12 = 23 bytes that were written.
  EXPECT_TRUE(stream.eof());
}

TEST_F(PropertyBinaryTest, AFailedReadPropagatesAndLeavesTheValueAsItWas) {
  // For each type, a stream that ends inside its value.
  const Bytes truncated[] = {
      {5, 0, 0, 0, 'x', 'y'},
      {0x01, 0x02},
      {},
      {0xE8, 0x07, 0, 0, 7, 0, 0, 0},
  };
  const std::vector<PropertyDescriptor> list = properties();
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].name);
    const std::string before = list[i].tool->toString(list[i].value);
    // The string promises 5 characters and has 2, the integer has 2 of its 4 bytes, the boolean
    // has none, and the date lacks its day. The date's year and month can be read, yet the month 7
    // must not reach the field: a value is stored only once it is complete.
    MemoryStream stream(truncated[i]);
    Serializer serializer(&stream);
    EXPECT_THROW(list[i].tool->readValue(list[i].value, serializer), Orvan::ExceptionCore);
    EXPECT_EQ(list[i].tool->toString(list[i].value), before);
  }
}

}  // namespace
