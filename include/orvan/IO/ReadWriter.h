/// @file
/// A stream that is both a reader and a writer: files and sockets.
///
/// Threads: an interface without state; a stream belongs to one thread at a
/// time unless its class says otherwise.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/Reader.h>
#include <orvan/IO/Writer.h>

namespace Orvan {
namespace Core {

/// The interface of streams that read and write: IReader and IWriter.
class ORVAN_API IReadWriter : public IReader, public IWriter {
 public:
  /// Runs the derived destructors.
  ~IReadWriter() override;
};

}  // namespace Core
}  // namespace Orvan
