// The reading of one piece of a line from a C stream, shared by RegularFile's
// getLine. Internal to the library; built on the stream calls of
// FilesystemBackend.h.
#pragma once

#include <cstddef>
#include <cstdio>

namespace Orvan {
namespace Core {
namespace Portable {

/// Reads bytes of `stream` into `buffer` until a "\n", which is stored too,
/// `capacity` bytes or the end of the stream (or a read error). Returns the
/// count stored, NUL bytes included; `lineEnd` tells whether the last of them
/// is the "\n". Nothing beyond the last byte stored is consumed: the next read
/// of the stream, by any means, starts right after it. Where the C runtime's
/// buffer can be reached, runs of buffered bytes are searched and copied at
/// once; the stream's lock is taken once for the whole piece (and not at all
/// where the process is known to have a single thread).
std::size_t readLinePiece(std::FILE* stream, char* buffer, std::size_t capacity, bool& lineEnd);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
