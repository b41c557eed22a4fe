// Keeps the module file that holds the library (the program, a shared library
// or a plugin that linked the library in) loaded until the process ends.
//
// A host may unload a plugin (dlclose, FreeLibrary) while the library's own
// threads still run code of it: the job pool's workers wait and spin inside
// the library until the process exits. Once the first of those threads starts,
// the module is pinned, and unloading it only drops the host's reference.
// Internal to the library; the thread subsystem calls it.
//
// Threads: any thread may call it; concurrent first calls pin once.
#pragma once

namespace Orvan {
namespace Core {
namespace Portable {

/// Pins the module that contains the library, once per process: later calls
/// return at once. A program, which is never unloaded, needs no pin. Throws
/// ExceptionSystem "unable to pin the library's module" when the system
/// refuses; the next call tries again.
void pinLibraryModule();

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
