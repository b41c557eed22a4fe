/*
 * Passes thread operations to the backend and throws ExceptionSystem where it reports a failure. A
 * handle from createThread stays in use until joinThread, which waits for the thread and releases
 * it.
 */
#include <orvan/utils/Threads.h>

#include <orvan/diagnostics/Exception.h>

#include "utils/ThreadsBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

ThreadHandle createThread(ThreadEntry entry, void* argument) {
  ThreadHandle handle{};
  if (!backend::startThread(entry, argument, handle))
    ORVAN_THROW(ExceptionSystem, "error while creating a new thread",
                "Orvan::Core::Portable::createThread");
  return handle;
}

void joinThread(ThreadHandle handle, std::uint32_t* exitCode) {
  if (!backend::waitForThread(handle, exitCode))
    ORVAN_THROW(ExceptionSystem, "unable to join a thread", "Orvan::Core::Portable::joinThread");
}

// This only asks for the end: joinThread must still follow to release the thread, and reports exit
// code 0 for a killed one.
void terminateThread(ThreadHandle handle) {
  if (!backend::killThread(handle))
    ORVAN_THROW(ExceptionSystem, "error while terminating thread",
                "Orvan::Core::Portable::terminateThread");
}

void exitThread() { backend::endThread(); }

void setThreadName(ThreadHandle handle, const std::string& name) {
  backend::nameThread(handle, name);
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
