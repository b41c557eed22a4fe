// Loading a shared object (a DLL on Windows) at run time, as a host loads its
// plugins: the plugin tests' host, which does not link the library, uses it.
#pragma once

#include <string>

namespace Orvan {
namespace Testing {

/// Loads the module at `path` (UTF-8) and answers its handle; null when the
/// system refuses, the reason then in `error`.
void* loadModule(const std::string& path, std::string& error);

/// The address of the function that the module exports as `name`; null when
/// it exports none.
void* findModuleFunction(void* module, const char* name);

/// Drops the reference that loadModule took (dlclose, FreeLibrary); false
/// when the system refuses.
bool unloadModule(void* module);

/// Whether the module at `path` is loaded in the process now, without loading
/// it.
bool isModuleLoaded(const std::string& path);

}  // namespace Testing
}  // namespace Orvan
