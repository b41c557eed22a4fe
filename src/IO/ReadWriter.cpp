#include <orvan/IO/ReadWriter.h>

namespace Orvan {
namespace Core {

IReadWriter::~IReadWriter() = default;

}  // namespace Core
}  // namespace Orvan
