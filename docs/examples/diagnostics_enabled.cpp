#include <orvan/Orvan.h>

#include <cstdio>
#include <string>

using namespace Orvan::Core;

/// A message that costs something to build.
std::string describeEverything() {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += intToString(i) + " ";
  return text;
}

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int built = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "enabled");
    // DBG reaches no sink by default: the message is never built.
    if (Log::isEnabled(DBG)) {
      ++built;
      Log::print(DBG, "%s\n", describeEverything().c_str());
    }
    // DBGCUST reaches the session log while EnableDebugLog is on.
    core->setEnableDebugLog(true);
    if (Log::isEnabled(DBGCUST)) {
      ++built;
      Log::print(DBGCUST, "state: %s\n", describeEverything().substr(0, 20).c_str());
    }
    std::printf("LOG %d, DBG %d, DBGCUST %d; messages built: %d\n", Log::isEnabled(LOG),
                Log::isEnabled(DBG), Log::isEnabled(DBGCUST), built);
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return built == 1 ? 0 : 1;
}
