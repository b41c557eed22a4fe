#include <orvan/core/SingletonInterface.h>

namespace Orvan {
namespace Core {

SingletonInterface::~SingletonInterface() = default;

void SingletonInterface::destroy() {}

}  // namespace Core
}  // namespace Orvan
