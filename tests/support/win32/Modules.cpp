/*
 * Loads, queries and unloads DLLs at run time for tests, passing module handles around as plain
 * void pointers. A caller loads by path, looks functions up through the returned handle, and gives
 * that handle back to unload it.
 */
#include "support/win32/Text.h"

#include "support/Modules.h"

namespace Orvan {
namespace Testing {

using win32::wide;

namespace {

/// The path as Windows writes it: backslashes.
std::wstring systemPath(const std::string& path) {
  std::wstring text = wide(path);
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  return text;
}

}  // namespace

void* loadModule(const std::string& path, std::string& error) {
  const HMODULE module = LoadLibraryW(systemPath(path).c_str());
  if (!module) error = "LoadLibraryW failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* findModuleFunction(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

// FreeLibrary drops one reference, so a module loaded twice stays in the process after one call.
bool unloadModule(void* module) { return FreeLibrary(static_cast<HMODULE>(module)) != 0; }

bool isModuleLoaded(const std::string& path) {
  // GetModuleHandleW takes no reference.
  return GetModuleHandleW(systemPath(path).c_str()) != nullptr;
}

}  // namespace Testing
}  // namespace Orvan
