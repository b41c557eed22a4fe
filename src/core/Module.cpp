/*
 * Supplies the defaults a module inherits: its type name is its own name, its hooks do nothing and
 * its queries return nothing.
 */
#include <orvan/core/Module.h>

namespace Orvan {
namespace Core {

Module::~Module() = default;

std::string Module::getTypeName() const { return getName(); }

void* Module::moduleQuery() { return nullptr; }

void Module::moduleHook1() {}
void Module::moduleHook2() {}
void Module::moduleHook3() {}
void Module::moduleHook4() {}
void Module::moduleHook5() {}

std::vector<Module*> Module::moduleList() { return {}; }

}  // namespace Core
}  // namespace Orvan
