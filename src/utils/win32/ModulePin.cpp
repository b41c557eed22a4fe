#include "utils/ModulePinBackend.h"

#include "Win32.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

bool pinModule() {
  // The module that holds this very function (the program, the DLL or a
  // plugin DLL), pinned: FreeLibrary no longer unloads it before the process
  // ends. A program is pinned the same way, harmlessly.
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&pinModule), &module) != 0;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
