/// @file
/// The ways a file stream can be opened.
///
/// Threads: a plain enumeration; nothing here runs.
#pragma once

#include <cstdint>

namespace Orvan {
namespace Core {

/// How File::openFile opens a file, with the C library's mode text of each.
enum class FileStreamMode : std::int32_t {
  Read = 0,    ///< "rb": `read` and `getLine`; the file must exist.
  Write = 1,   ///< "wb": `write` and `writeFormatted`; creates or truncates.
  Append = 2,  ///< "ab": `write` and `writeFormatted`; creates or appends.
};

}  // namespace Core
}  // namespace Orvan
