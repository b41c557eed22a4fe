/*
 * By default a reader reports no buffered input, and the two queries agree: false and 0.
 */
#include <orvan/IO/Reader.h>

namespace Orvan {
namespace Core {

IReader::~IReader() = default;

bool IReader::isLittleEndian() const { return littleEndian; }

bool IReader::hasBufferedInput() const { return false; }

std::uint32_t IReader::getBufferedInputSize() const { return 0; }

}  // namespace Core
}  // namespace Orvan
