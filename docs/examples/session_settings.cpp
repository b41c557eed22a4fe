/*
 * Changes two core settings through their setters and checks the effect at once: the worker pool
 * takes the new size and the session log mask gains or loses a bit. Needs an initialized core.
 */
#include <orvan/Orvan.h>

#include <cstdio>

using namespace Orvan::Core;

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "settings");
    // The same as writing the properties "ThreadCount" and "EnableDebugLog"
    // as text and calling onPropertyChanged with their names.
    core->setThreadCount(2);
    core->setEnableDebugLog(true);
    std::printf("%d workers, session log mask 0x%X\n", Parallel::Pool::instance()->getSize(),
                static_cast<unsigned>(core->sessionLogLevelMask.load()));
    if (Parallel::Pool::instance()->getSize() != 2 || core->sessionLogLevelMask.load() != 0xCF)
      ++failures;
    // Only bit 0x80 differs: 0xCF with debug logging on, 0x4F with it off.
    core->setEnableDebugLog(false);
    if (core->sessionLogLevelMask.load() != 0x4F) ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
