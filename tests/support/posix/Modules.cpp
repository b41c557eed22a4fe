#include "support/Modules.h"

#include <dlfcn.h>

namespace Orvan {
namespace Testing {

void* loadModule(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed";
  }
  return module;
}

void* findModuleFunction(void* module, const char* name) { return dlsym(module, name); }

bool unloadModule(void* module) { return dlclose(module) == 0; }

bool isModuleLoaded(const std::string& path) {
  // RTLD_NOLOAD answers the loaded object, with one more reference, or null.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!module) return false;
  dlclose(module);
  return true;
}

}  // namespace Testing
}  // namespace Orvan
