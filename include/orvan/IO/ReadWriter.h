// A stream that is both a reader and a writer: files and sockets.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/Reader.h>
#include <orvan/IO/Writer.h>

namespace Orvan {
namespace Core {

class ORVAN_API IReadWriter : public IReader, public IWriter {
 public:
  ~IReadWriter() override;
};

}  // namespace Core
}  // namespace Orvan
