// A tiny host built against an installed copy of the library (through its
// CMake package, through pkg-config, or with add_subdirectory) to show that a
// host picks it up with nothing but the public headers and the library.
#include <orvan/Orvan.h>

#include <cstdio>

int main() {
  using namespace Orvan::Core;
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  const bool ok =
      core->getName() == "Core" && escapeXml("a<b") == "a&lt;b" && Portable::getCPUCoreCount() > 0;
  Singleton<SingletonManager>::destroyInstance();
  std::puts(ok ? "host ok" : "host FAILED");
  return ok ? 0 : 1;
}
