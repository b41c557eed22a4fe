#include <orvan/thread/Semaphore.h>

namespace Orvan {
namespace Core {

Semaphore::Semaphore(std::int32_t initialCount) { Portable::initSemaphore(handle, initialCount); }

Semaphore::~Semaphore() { Portable::destroySemaphore(handle); }

void Semaphore::post() { Portable::postSemaphore(handle); }

bool Semaphore::wait(bool blocking) {
  if (!blocking) return Portable::trywaitSemaphore(handle);
  Portable::waitSemaphore(handle);
  return true;
}

}  // namespace Core
}  // namespace Orvan
