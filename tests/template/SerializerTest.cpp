/*
 * Tests the binary format of the serializer and its behaviour when the stream below it fails.
 * Values are written with the stream operators into memory streams whose bytes are compared with
 * literal tables, and read back from such bytes. Stream subclasses change one condition at a time,
 * such as the byte order or the room left, and record the sizes of the calls. The last test
 * repeats the round trip on a real file, where the stream's own exceptions must come through.
 */
#include <orvan/template/Serializer.h>

#include <orvan/IO/MemoryStream.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using Orvan::ExceptionCore;
using Orvan::ExceptionFile;
using Orvan::Core::FileStreamMode;
using Orvan::Core::MemoryStream;
using Orvan::Core::RegularFile;
using Orvan::Core::Serializer;
using Bytes = std::vector<std::uint8_t>;

/// A memory stream that reports big-endian binary data.
class BigEndianStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  // Changes only what the stream reports. The stored bytes are untouched, so any reordering seen
  // in a test was done by the serializer.
  bool isLittleEndian() const override { return false; }
};

/// A memory stream that accepts at most `capacity` bytes in all and records
/// the size asked of every read and write.
class RecordingStream : public MemoryStream {
 public:
  explicit RecordingStream(Bytes input = {},
                           std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : MemoryStream(std::move(input)), room(capacity) {}
  std::uint32_t read(void* data, std::uint32_t size) override {
    // Records the size that was asked for, not the number of bytes delivered, so a short read
    // still shows what the serializer requested.
    reads.push_back(size);
    return MemoryStream::read(data, size);
  }
  std::uint32_t write(const void* data, std::uint32_t size) override {
    writes.push_back(size);
    // Once the room runs out, writes are cut short instead of throwing. With a capacity of 5, a
    // write of 4 is accepted whole and a following write of 3 takes 1 byte.
    const std::uint32_t accepted = static_cast<std::uint32_t>(std::min<std::size_t>(size, room));
    room -= accepted;
    return MemoryStream::write(data, accepted);
  }
  std::vector<std::uint32_t> reads;
  std::vector<std::uint32_t> writes;

 private:
  std::size_t room;
};

/// Gives tests the string writer that takes a size, so that a length of 4 GiB
/// can be handed over without allocating it.
class ExposedSerializer : public Serializer {
 public:
  using Serializer::Serializer;
  using Serializer::writeString;
};

void expectCoreError(const std::function<void()>& call, const std::string& message,
                     const std::string& function) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected \"" << message << "\"";
  } catch (const ExceptionCore& e) {
    // A catch by reference also accepts derived classes, so the type name is compared as well.
    // Exceptions of unrelated types pass through and fail the test in the framework.
    EXPECT_EQ(e.getType(), "ExceptionCore");
    EXPECT_EQ(e.getMessage(), message);
    EXPECT_EQ(e.getFunction(), function);
  }
}

// Detects whether the expression serializer << T compiles: if it does not, the specialization
// below drops out and this false case remains.
template <typename T, typename = void>
struct Writable : std::false_type {};
template <typename T>
struct Writable<T, std::void_t<decltype(std::declval<Serializer&>() << std::declval<T>())>>
    : std::true_type {};
static_assert(Writable<std::string>::value && Writable<bool>::value, "");
// A pointer converts to bool by a built-in conversion, which overload resolution prefers to
// building a std::string. Without a guard, a literal would silently be written as one byte.
static_assert(!Writable<const char*>::value, "a string literal must not be written as a bool");

const char* const readerName = "Orvan::Core::Serializer::operator >>";
const char* const writerName = "Orvan::Core::Serializer::operator <<";

TEST(Serializer, WritesTheFixedLayoutAndReadsItBack) {
  // Each row holds a writer, the exact bytes it must produce and a reader for those bytes. For
  // example, -2 is 0xFFFFFFFE, stored from the low end as FE FF FF FF.
  const struct {
    const char* why;
    std::function<void(Serializer&)> write;
    Bytes expected;
    std::function<void(Serializer&)> readBack;
  } cases[] = {
      {"signed integer, two's complement, least significant byte first",
       [](Serializer& s) { s << std::int32_t{-2}; },
       {0xFE, 0xFF, 0xFF, 0xFF},
       [](Serializer& s) {
         std::int32_t v = 0;
         s >> v;
         EXPECT_EQ(v, -2);
       }},
      {"signed extremes",
       [](Serializer& s) {
         s << std::numeric_limits<std::int32_t>::min() << std::int32_t{0x01020304};
       },
       {0x00, 0x00, 0x00, 0x80, 0x04, 0x03, 0x02, 0x01},
       [](Serializer& s) {
         std::int32_t a = 0, b = 0;
         s >> a >> b;
         EXPECT_EQ(a, std::numeric_limits<std::int32_t>::min());
         EXPECT_EQ(b, 0x01020304);
       }},
      {"unsigned integer",
       [](Serializer& s) { s << std::uint32_t{1} << std::uint32_t{0xFFFFFFFEu}; },
       {0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF},
       [](Serializer& s) {
         std::uint32_t a = 0, b = 0;
         s >> a >> b;
         EXPECT_EQ(a, 1u);
         EXPECT_EQ(b, 0xFFFFFFFEu);
       }},
      {"string: length then raw bytes",
       [](Serializer& s) { s << std::string("abc"); },
       {0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'},
       [](Serializer& s) {
         std::string v;
         s >> v;
         EXPECT_EQ(v, "abc");
       }},
      {"empty string: the length alone",
       [](Serializer& s) { s << std::string(); },
       {0x00, 0x00, 0x00, 0x00},
       [](Serializer& s) {
         // Starts with text, so that a read which leaves the target alone would be noticed.
         std::string v = "held text";
         s >> v;
         EXPECT_EQ(v, "");
       }},
      {"embedded zero bytes and high bytes are kept",
       [](Serializer& s) { s << std::string("a\0\xE9", 3); },
       {0x03, 0x00, 0x00, 0x00, 'a', 0x00, 0xE9},
       [](Serializer& s) {
         std::string v;
         s >> v;
         EXPECT_EQ(v, std::string("a\0\xE9", 3));
       }},
      {"bools as 1 and 0, chars unchanged",
       [](Serializer& s) { s << true << false << 'Z' << '\xFF'; },
       {0x01, 0x00, 'Z', 0xFF},
       [](Serializer& s) {
         // Both start with the opposite of the expected value, so a read that stores nothing
         // fails.
         bool t = false, f = true;
         char z = 0, high = 0;
         s >> t >> f >> z >> high;
         EXPECT_TRUE(t);
         EXPECT_FALSE(f);
         EXPECT_EQ(z, 'Z');
         EXPECT_EQ(high, '\xFF');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryStream stream;
    Serializer serializer(&stream);
    c.write(serializer);
    EXPECT_EQ(stream.getBytes(), c.expected);

    // Reading starts from the table's bytes, not from the writer's output, so an error shared by
    // writer and reader cannot cancel itself out.
    MemoryStream handWritten(c.expected);
    Serializer reader(&handWritten);
    c.readBack(reader);
    // The end of the stream proves that the reader consumed the whole row and not only a part of
    // it.
    EXPECT_TRUE(handWritten.eof());
  }
}

TEST(Serializer, AnyNonZeroByteReadsAsTrue) {
  MemoryStream stream(Bytes{0x02, 0x80, 0xFF, 0x00});
  Serializer serializer(&stream);
  // The last value starts as true, so the zero byte has to change it.
  bool values[4] = {false, false, false, true};
  serializer >> values[0] >> values[1] >> values[2] >> values[3];
  EXPECT_TRUE(values[0]);
  EXPECT_TRUE(values[1]);
  EXPECT_TRUE(values[2]);
  EXPECT_FALSE(values[3]);
  // A bool read from a byte must still behave as a bool when stored again.
  MemoryStream out;
  Serializer writer(&out);
  // The source byte was 2, yet 1 must come out: the reader has to normalize the value and not copy
  // the byte into the bool.
  writer << values[0];
  EXPECT_EQ(out.getBytes(), Bytes{0x01});
}

TEST(Serializer, FollowsTheByteOrderThatTheStreamReports) {
  BigEndianStream stream;
  Serializer serializer(&stream);
  serializer << std::int32_t{-2} << std::uint32_t{1} << std::string("ab") << 'c';
  // Both integers and the string's length turn around, while the string's content and the char
  // keep their order.
  const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x01,
                          0x00, 0x00, 0x00, 0x02, 'a',  'b',  'c'};
  EXPECT_EQ(stream.getBytes(), expected);

  std::int32_t i = 0;
  std::uint32_t u = 0;
  std::string s;
  char c = 0;
  // The same stream serves for reading, since its read position is separate from the end where
  // bytes are appended.
  serializer >> i >> u >> s >> c;
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(c, 'c');
}

TEST(Serializer, MovesEachValueWithOneCallAndForwardsTheStreamQueries) {
  RecordingStream stream;
  Serializer serializer(&stream);
  serializer << std::string("hello") << std::string() << std::int32_t{7} << true;
  // The string "hello" takes a call of 4 for its length and one of 5 for its content, the empty
  // string 4, the integer 4 and the bool 1.
  EXPECT_EQ(stream.writes, (std::vector<std::uint32_t>{4, 5, 4, 4, 1}))
      << "an empty string writes its length and nothing more";
  EXPECT_EQ(serializer.write("x", 0), 0u);
  EXPECT_EQ(stream.writes.size(), 5u) << "a size of 0 does not reach the stream";

  EXPECT_TRUE(serializer.hasBufferedInput());
  // Nothing has been read yet, so all 4 + 5 + 4 + 4 + 1 = 18 bytes count as buffered.
  EXPECT_EQ(serializer.getBufferedInputSize(), stream.getBytes().size());
  std::string text, empty;
  std::int32_t number = 0;
  bool flag = false;
  serializer >> text >> empty >> number >> flag;
  // Reading mirrors the writing call for call; the empty string asks for no content.
  EXPECT_EQ(stream.reads, (std::vector<std::uint32_t>{4, 5, 4, 4, 1}));
  EXPECT_TRUE(serializer.eof());
  EXPECT_FALSE(serializer.hasBufferedInput());
}

TEST(Serializer, ShortCountsFailWithTheMessageOfTheValue) {
  // The consumed column tells how far the stream moved before the failure. A string that claims 5
  // bytes but has 3 uses 4 + 3 = 7, so the bytes that did arrive are not put back.
  const struct {
    const char* why;
    Bytes input;
    std::function<void(Serializer&)> read;
    const char* message;
    std::size_t consumed;
  } reads[] = {
      {"char",
       {},
       [](Serializer& s) {
         char v;
         s >> v;
       },
       "unable to read a char",
       0},
      {"bool",
       {},
       [](Serializer& s) {
         bool v;
         s >> v;
       },
       "unable to read the bool",
       0},
      {"signed, 3 of 4 bytes",
       {1, 2, 3},
       [](Serializer& s) {
         std::int32_t v;
         s >> v;
       },
       "unable to read a 32 bits integer",
       3},
      {"unsigned, 3 of 4 bytes",
       {1, 2, 3},
       [](Serializer& s) {
         std::uint32_t v;
         s >> v;
       },
       "unable to read an unsigned 32 bits integer",
       3},
      {"string length, 2 of 4 bytes",
       {1, 0},
       [](Serializer& s) {
         std::string v;
         s >> v;
       },
       "unable to read an unsigned 32 bits integer",
       2},
      {"string content, 3 of 5 bytes",
       {5, 0, 0, 0, 'a', 'b', 'c'},
       [](Serializer& s) {
         std::string v;
         // The target is out of reach once the lambda ends, so it is checked here and the
         // exception is passed on to expectCoreError.
         try {
           s >> v;
         } catch (...) {
           EXPECT_EQ(v, "abc") << "the target keeps the bytes that arrived";
           throw;
         }
       },
       "unable to read the string",
       7},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.why);
    MemoryStream stream(c.input);
    Serializer serializer(&stream);
    expectCoreError([&] { c.read(serializer); }, c.message, readerName);
    EXPECT_EQ(stream.getReadPosition(), c.consumed);
  }

  // The capacity decides where a write breaks off. For "abc", 2 stops inside the length and gives
  // the integer's message, while 5 lets the length and one character through and gives the
  // string's message.
  const struct {
    const char* why;
    std::size_t capacity;
    std::function<void(Serializer&)> write;
    const char* message;
  } writes[] = {
      {"char", 0, [](Serializer& s) { s << 'a'; }, "unable to write a char"},
      {"bool", 0, [](Serializer& s) { s << true; }, "unable to write the bool"},
      {"signed, 3 of 4 bytes", 3, [](Serializer& s) { s << std::int32_t{1}; },
       "unable to write a 32 bits integer"},
      {"unsigned, 3 of 4 bytes", 3, [](Serializer& s) { s << std::uint32_t{1}; },
       "unable to write an unsigned 32 bits integer"},
      {"string length, 2 of 4 bytes", 2, [](Serializer& s) { s << std::string("abc"); },
       "unable to write an unsigned 32 bits integer"},
      {"string content, 1 of 3 bytes", 5, [](Serializer& s) { s << std::string("abc"); },
       "unable to write the string"},
  };
  for (const auto& c : writes) {
    SCOPED_TRACE(c.why);
    RecordingStream stream({}, c.capacity);
    Serializer serializer(&stream);
    expectCoreError([&] { c.write(serializer); }, c.message, writerName);
    // Every row is set to fill its capacity exactly, so this also shows that a failed write is not
    // rolled back.
    EXPECT_EQ(stream.getBytes().size(), c.capacity) << "what was written stays written";
  }
}

TEST(Serializer, WithoutAStreamEveryOperationFails) {
  Serializer serializer(nullptr);
  // With no stream the failure arises in read and write themselves, so these names are expected
  // here and not those of the operators.
  const char* const readName = "Orvan::Core::Serializer::read";
  const char* const writeName = "Orvan::Core::Serializer::write";
  const std::function<void()> writes[] = {
      [&] { serializer << 'a'; },
      [&] { serializer << true; },
      [&] { serializer << std::int32_t{1}; },
      [&] { serializer << std::uint32_t{1}; },
      [&] { serializer << std::string(); },
      [&] { serializer.write("a", 1); },
  };
  // The empty string fails too, because its length field has to be written first.
  for (const auto& write : writes) expectCoreError(write, "no writer defined", writeName);

  char c;
  bool b;
  std::int32_t i;
  std::uint32_t u;
  std::string s;
  const std::function<void()> reads[] = {
      [&] { serializer >> c; }, [&] { serializer >> b; }, [&] { serializer >> i; },
      [&] { serializer >> u; }, [&] { serializer >> s; }, [&] { serializer.read(&c, 1); },
  };
  for (const auto& read : reads) expectCoreError(read, "no reader defined", readName);
  expectCoreError([&] { serializer.eof(); }, "no reader defined", "Orvan::Core::Serializer::eof");

  // Unlike eof, the two buffer queries do not throw without a stream but answer that nothing is
  // there.
  EXPECT_FALSE(serializer.hasBufferedInput());
  EXPECT_EQ(serializer.getBufferedInputSize(), 0u);
}

TEST(Serializer, ALengthThatTheStreamDoesNotBackFailsWithoutReservingIt) {
  // A peer claims 4 GiB - 1 bytes and sends three.
  RecordingStream stream(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
  Serializer serializer(&stream);
  std::string value;
  expectCoreError([&] { serializer >> value; }, "unable to read the string", readerName);
  EXPECT_EQ(value, "abc");
  // Bounded by the size of one read piece, far below the 4 GiB claimed.
  const std::size_t bound = std::size_t{4} << 20;
  EXPECT_LE(value.capacity(), bound);
  // The first read fetches the 4 bytes of the length, the second the content. As that one came
  // back short, no third is attempted.
  ASSERT_EQ(stream.reads.size(), 2u);
  EXPECT_LE(stream.reads[1], bound) << "the content is asked for in pieces";
}

TEST(Serializer, LongStringsSurviveTheRoundTrip) {
  // Longer than one read piece, with zero bytes throughout.
  std::string text((5 << 20) / 2 + 7, '\0');
  // 31 and 251 share no factor, so each run of 251 characters takes every value from 0 to 250
  // once. A lost, repeated or displaced piece would therefore show in the comparison.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 % 251);
  MemoryStream stream;
  Serializer serializer(&stream);
  serializer << text << std::int32_t{42};
  // 4 bytes of length, 2621447 of text and 4 of the integer that follows.
  EXPECT_EQ(stream.getBytes().size(), 4 + text.size() + 4);

  std::string back = "previous";
  std::int32_t after = 0;
  serializer >> back >> after;
  // Compared as a bool, so that a failure does not print megabytes of text.
  EXPECT_TRUE(back == text);
  EXPECT_EQ(after, 42) << "the string's content ends exactly where its length says";
}

TEST(Serializer, RefusesAStringWhoseLengthDoesNotFitTheField) {
  MemoryStream stream;
  ExposedSerializer serializer(&stream);
  const char bytes[4] = {'a', 'b', 'c', 'd'};
  // Only the size is looked at before the refusal; the pointer is never read.
  const std::size_t fourGiB = std::size_t{1} << 32;
  // Cut to 32 bits, 4 GiB would become a length of 0 and 4 GiB + 3 a length of 3. Both would look
  // valid to a reader, so the size must be checked before it is narrowed.
  expectCoreError([&] { serializer.writeString(bytes, fourGiB); }, "unable to write the string",
                  writerName);
  expectCoreError([&] { serializer.writeString(bytes, fourGiB + 3); }, "unable to write the string",
                  writerName);
  EXPECT_TRUE(stream.getBytes().empty()) << "nothing, not even a wrapped length, is written";

  // The refusals leave the serializer usable: an ordinary length still goes through.
  serializer.writeString(bytes, 4);
  EXPECT_EQ(stream.getBytes(), (Bytes{4, 0, 0, 0, 'a', 'b', 'c', 'd'}));
}

class SerializerFileTest : public Orvan::Testing::TemporaryFolderTest {};

TEST_F(SerializerFileTest, RoundTripsThroughAFileAndPassesItsErrorsThrough) {
  // The explicit 12 keeps both zero bytes, the one in the middle and the one at the end.
  const std::string text("zero\0inside\0", 12);
  RegularFile file(path("values.bin"));
  Serializer serializer(&file);
  // The file is not open yet: its own exceptions reach the caller unchanged.
  const std::function<void()> calls[] = {
      [&] { serializer << std::string("x"); },
      [&] {
        std::int32_t value;
        serializer >> value;
      },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "using a closed file did not throw";
    } catch (const ExceptionFile& e) {
      EXPECT_EQ(e.getType(), "ExceptionFile");
      EXPECT_EQ(e.getMessage(), "File is not oppened");
    }
  }

  file.openFile(FileStreamMode::Write);
  serializer << text << std::int32_t{-7} << true;
  // Closing ends the writing before the same object is opened again for reading from the start.
  file.close();
  file.openFile(FileStreamMode::Read);
  std::string back;
  std::int32_t number = 0;
  bool flag = false;
  serializer >> back >> number >> flag;
  EXPECT_EQ(back, text);
  EXPECT_EQ(number, -7);
  EXPECT_TRUE(flag);
}

}  // namespace
