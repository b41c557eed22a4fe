// The demo host: initialises a session for a product named Demo and prints
// what the library created.
#include <orvan/Orvan.h>

#include <cstdio>

int main() {
  using namespace Orvan::Core;

  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  try {
    if (!core->isInitialized()) core->initialize("Demo", "1.0.0", "");
  } catch (const Orvan::Exception& e) {
    std::fprintf(stderr, "initialisation failed: %s", e.getFullMessage().c_str());
    return 1;
  }

  std::printf("Per-user data folder:   %s\n", core->getUserDirectory().c_str());
  std::printf("All-users data folder:  %s\n", core->getSharedDirectory().c_str());
  std::printf("Session log:            %s\n", core->sessionLog.load()->getPath().c_str());
  std::printf("Temporary folder:       %s\n", core->getTemporaryDirectory().c_str());
  std::printf("Installation folder:    %s\n", core->getInstallationDirectory().c_str());
  std::printf("CPU count:              %u\n", Portable::getCPUCoreCount());

  Singleton<OrvanCore>::destroyInstance();
  return 0;
}
