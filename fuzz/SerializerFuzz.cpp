// Reads values of every type through the serializer from arbitrary bytes over
// a memory stream. Each step reads one byte that chooses the next type; the
// sequence ends at the first failure, which must be an Orvan exception. Every
// successful read consumes exactly the bytes of its layout, and writing the
// values back gives those bytes again (a bool as 0 or 1). A string whose
// content runs short holds the bytes that were there. The property tools read
// the same layouts and store nothing when the read fails.
#include <orvan/IO/MemoryStream.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/properties/PropertyTool.h>
#include <orvan/template/Serializer.h>
#include <orvan/types/Date.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Orvan::Core::Date;
using Orvan::Core::MemoryStream;
using Orvan::Core::Serializer;

namespace {

/// A typed tool as a declared property would have it; the fuzzer needs no
/// virtual properties.
template <typename Base>
class Tool final : public Base {
 public:
  Orvan::Core::VirtualProperty* createVirtualProperty(const void*) const override {
    return nullptr;
  }
};

bool same(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
template <typename T>
bool same(const T& a, const T& b) {
  return a == b;
}

/// Reads one value through `tool` into a target that starts as `initial`,
/// checks that a failed read leaves it so, and writes the selector and the
/// value back.
template <typename Base>
typename Base::ValueType readTool(Serializer& in, Serializer& out, char selector,
                                  const typename Base::ValueType& initial) {
  const Tool<Base> tool;
  typename Base::ValueType value = initial;
  try {
    tool.readValue(&value, in);
  } catch (const Orvan::Exception&) {
    FUZZ_CHECK(same(value, initial));
    throw;
  }
  out << selector;
  tool.writeValue(&value, out);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  MemoryStream source(input);
  Serializer in(&source);
  MemoryStream sink;
  Serializer out(&sink);
  std::vector<std::uint8_t> expected;

  for (;;) {
    const std::size_t start = source.getReadPosition();
    char selector = 0;
    std::size_t layout = 0;
    bool isBool = false;
    try {
      in >> selector;
      switch (static_cast<unsigned char>(selector) % 10) {
        case 0: {
          char value = 0;
          in >> value;
          out << selector << value;
          layout = 1;
          break;
        }
        case 1: {
          bool value = false;
          in >> value;
          out << selector << value;
          layout = 1;
          isBool = true;
          break;
        }
        case 2: {
          std::int32_t value = 0;
          in >> value;
          out << selector << value;
          layout = 4;
          break;
        }
        case 3: {
          std::uint32_t value = 0;
          in >> value;
          out << selector << value;
          layout = 4;
          break;
        }
        case 4: {
          std::string value = "stale";
          const std::size_t afterSelector = source.getReadPosition();
          try {
            in >> value;
          } catch (const Orvan::Exception&) {
            // A length that was read whole but not backed by the stream: the
            // target holds the remaining bytes.
            if (input.size() >= afterSelector + 4) {
              const std::string rest(input.begin() + static_cast<std::ptrdiff_t>(afterSelector + 4),
                                     input.end());
              FUZZ_CHECK(value == rest);
            }
            throw;
          }
          out << selector << value;
          layout = 4 + value.size();
          break;
        }
        case 5: {
          Date value(1, 2, 3);
          in >> value;
          out << selector << value;
          layout = 12;
          break;
        }
        case 6:
          layout =
              4 + readTool<Orvan::Core::StringProperty_Tool_>(in, out, selector, "initial").size();
          break;
        case 7:
          readTool<Orvan::Core::IntegerProperty_Tool_>(in, out, selector, -77);
          layout = 4;
          break;
        case 8:
          readTool<Orvan::Core::BooleanProperty_Tool_>(in, out, selector, true);
          layout = 1;
          isBool = true;
          break;
        default:
          readTool<Orvan::Core::DateProperty_Tool_>(in, out, selector, Date(4, 5, 6));
          layout = 12;
          break;
      }
    } catch (const Orvan::Exception&) {
      break;
    }
    const std::size_t end = source.getReadPosition();
    FUZZ_CHECK(end == start + 1 + layout);
    expected.insert(expected.end(), input.begin() + static_cast<std::ptrdiff_t>(start),
                    input.begin() + static_cast<std::ptrdiff_t>(end));
    if (isBool) expected.back() = expected.back() != 0 ? 1 : 0;
  }
  FUZZ_CHECK(sink.getBytes() == expected);
  return 0;
}
