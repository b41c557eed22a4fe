#include <orvan/diagnostics/LogSink.h>

namespace Orvan {
namespace Core {

LogSink::~LogSink() = default;

}  // namespace Core
}  // namespace Orvan
