#include "utils/ModulePinBackend.h"

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

bool pinModule() {
  // The object that holds this very function. The program's own link map has
  // an empty name: a program is never unloaded, so there is nothing to pin.
  Dl_info info{};
  link_map* module = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&pinModule), &info, reinterpret_cast<void**>(&module),
              RTLD_DL_LINKMAP) == 0 ||
      !module)
    return false;
  if (!module->l_name || module->l_name[0] == '\0') return true;
  // Opening the loaded object again by the name it was loaded under finds it
  // without touching the file system (RTLD_NOLOAD never loads another copy),
  // and RTLD_NODELETE keeps it mapped when its last reference is closed. The
  // handle is kept: the reference lasts as long as the process.
  return dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
