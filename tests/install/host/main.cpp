// A tiny host built against an installed copy of the library (through its
// CMake package, through pkg-config, with add_subdirectory or FetchContent)
// to show that a host picks it up with nothing but the public headers and the
// library. It prints "host ok", the version it was compiled against and the
// kind of library it was told it links ("static" when ORVAN_STATIC reached
// it), which tests/install/run compares with what it built. It also checks
// that the version's three numbers, its text and its integer agree.
#include <orvan/Orvan.h>

#include <cstdio>
#include <string>

int main() {
  using namespace Orvan::Core;
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  const std::string version = std::to_string(ORVAN_VERSION_MAJOR) + "." +
                              std::to_string(ORVAN_VERSION_MINOR) + "." +
                              std::to_string(ORVAN_VERSION_PATCH);
  const bool ok = core->getName() == "Core" && escapeXml("a<b") == "a&lt;b" &&
                  Portable::getCPUCoreCount() > 0 && version == ORVAN_VERSION &&
                  ORVAN_VERSION_NUMBER ==
                      ORVAN_VERSION_MAJOR * 10000 + ORVAN_VERSION_MINOR * 100 + ORVAN_VERSION_PATCH;
  Singleton<SingletonManager>::destroyInstance();
#if defined(ORVAN_STATIC)
  const char* linkage = "static";
#else
  const char* linkage = "shared";
#endif
  std::printf("%s %s %s\n", ok ? "host ok" : "host FAILED", ORVAN_VERSION, linkage);
  return ok ? 0 : 1;
}
