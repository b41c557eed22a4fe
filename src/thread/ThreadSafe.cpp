#include <orvan/thread/ThreadSafe.h>

namespace Orvan {
namespace Core {

ThreadSafe::ThreadSafe() = default;

ThreadSafe::~ThreadSafe() = default;

}  // namespace Core
}  // namespace Orvan
