#include <orvan/thread/Mutex.h>

namespace Orvan {
namespace Core {

Mutex::Mutex() { Portable::initCriticalSection(section); }

Mutex::~Mutex() { Portable::deleteCriticalSection(section); }

void Mutex::lock() { Portable::enterCriticalSection(section); }

void Mutex::unlock() { Portable::leaveCriticalSection(section); }

}  // namespace Core
}  // namespace Orvan
