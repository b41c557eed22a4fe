// Reads values of every type through the serializer from arbitrary bytes over
// a memory stream. Each step reads one byte that chooses the next type; the
// sequence ends at the first failure, which must be an Orvan exception. Every
// successful read consumes exactly the bytes of its layout, and writing the
// values back gives those bytes again (a bool as 0 or 1). A string whose
// content runs short holds the bytes that were there.
#include <orvan/IO/MemoryStream.h>
#include <orvan/diagnostics/Exception.h>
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
      switch (static_cast<unsigned char>(selector) % 6) {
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
        default: {
          Date value(1, 2, 3);
          in >> value;
          out << selector << value;
          layout = 12;
          break;
        }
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
