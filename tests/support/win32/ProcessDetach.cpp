// The DLL orvan_process_detach: its DllMain runs the callback when the process
// detaches it at exit. By then ExitProcess has ended every other thread
// without letting them run another instruction, and the program's own exit
// handlers have run.
#include <windows.h>

#include "support/ProcessDetach.h"

namespace {

void (*atDetach)() = nullptr;

}  // namespace

namespace Orvan {
namespace Testing {

__declspec(dllexport) bool runAfterOtherThreadsEnd(void (*callback)()) {
  atDetach = callback;
  return true;
}

}  // namespace Testing
}  // namespace Orvan

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A reserved pointer tells the end of the process from a FreeLibrary.
  if (reason == DLL_PROCESS_DETACH && reserved && atDetach) atDetach();
  return TRUE;
}
