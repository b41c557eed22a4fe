/*
 * Checks a byte stream held in memory, where writes append and reads advance a separate position.
 * Bytes stay in place after being read, so rewind can offer them again, while clear drops them
 * along with the position.
 */
#include <orvan/IO/MemoryStream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Orvan::Core::MemoryStream;
using Bytes = std::vector<std::uint8_t>;

std::string readText(MemoryStream& stream, std::uint32_t size) {
  std::string text(size, '?');
  // Cuts the filler to the count read, so a short read yields a shorter string and not trailing
  // question marks.
  text.resize(stream.read(&text[0], size));
  return text;
}

TEST(MemoryStream, ReadsConsumeWhatWritesAppended) {
  MemoryStream stream;
  EXPECT_TRUE(stream.eof());
  EXPECT_FALSE(stream.hasBufferedInput());
  EXPECT_EQ(stream.write("abc", 3), 3u);
  EXPECT_EQ(stream.write("de", 2), 2u);
  EXPECT_EQ(stream.write("", 0), 0u);
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.getBufferedInputSize(), 5u);

  EXPECT_EQ(readText(stream, 2), "ab");
  EXPECT_EQ(stream.getReadPosition(), 2u);
  EXPECT_EQ(stream.getBufferedInputSize(), 3u);
  // Writing between reads adds to the unread bytes.
  stream.write("f", 1);
  EXPECT_EQ(readText(stream, 10), "cdef") << "a read past the end returns what is left";
  EXPECT_TRUE(stream.eof());
  EXPECT_FALSE(stream.hasBufferedInput());
  EXPECT_EQ(readText(stream, 4), "");
  EXPECT_EQ(stream.getBytes(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'})) << "reading keeps the bytes";
}

TEST(MemoryStream, StartsFromGivenBytesAndRewindsOrClears) {
  MemoryStream stream(Bytes{0, 'x', 0});
  // The explicit length keeps the NUL bytes, at which a plain literal would end.
  EXPECT_EQ(readText(stream, 3), std::string("\0x\0", 3));
  EXPECT_TRUE(stream.eof());
  stream.rewind();
  EXPECT_EQ(stream.getReadPosition(), 0u);
  EXPECT_EQ(readText(stream, 1), std::string(1, '\0'));

  stream.clear();
  EXPECT_TRUE(stream.getBytes().empty());
  EXPECT_EQ(stream.getReadPosition(), 0u);
  EXPECT_TRUE(stream.eof());
  // The position must be back at 0 for this byte to be read.
  stream.write("z", 1);
  EXPECT_EQ(readText(stream, 1), "z");
}

}  // namespace
