#include <orvan/IO/Writer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvan::Core::IWriter;

/// Keeps every block handed to `write`, one entry per call.
class RecordingWriter : public IWriter {
 public:
  std::uint32_t write(const void* data, std::uint32_t size) override {
    calls.emplace_back(static_cast<const char*>(data), size);
    return size;
  }
  std::vector<std::string> calls;
};

TEST(WriterFormatted, WritesTheTextInOneCallWithoutTheTerminator) {
  RecordingWriter writer;
  EXPECT_EQ(writer.writeFormatted("%s %s", "a", "b"), 3u);
  ASSERT_EQ(writer.calls.size(), 1u);
  EXPECT_EQ(writer.calls[0], "a b");
}

TEST(WriterFormatted, FormatsEveryArgumentAfterMeasuring) {
  // Both passes must see the arguments from the first one: a pass that reused
  // a consumed list would print garbage or crash here.
  RecordingWriter writer;
  const std::string text(5000, 'x');
  const std::uint32_t written =
      writer.writeFormatted("%s|%d|%s|%.2f", text.c_str(), 42, "end", 1.5);
  const std::string expected = text + "|42|end|1.50";
  EXPECT_EQ(written, expected.size());
  ASSERT_EQ(writer.calls.size(), 1u);
  EXPECT_EQ(writer.calls[0], expected);
}

TEST(WriterFormatted, EmptyResultWritesZeroBytes) {
  RecordingWriter writer;
  EXPECT_EQ(writer.writeFormatted("%s", ""), 0u);
  ASSERT_EQ(writer.calls.size(), 1u);
  EXPECT_EQ(writer.calls[0], "");
}

}  // namespace
