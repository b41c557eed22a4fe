// atexit handlers that log and ask for singletons, in a host that returns from
// main without destroying them.
//
// One handler is registered before the library is first used, so it runs
// after every static that the library builds on first use would have been
// destroyed; the other is registered after that first use and runs before.
// A host singleton is first created during exit.
#include "ExitCheck.h"

#include <cstdlib>

using namespace Orvan::Core;
using ExitCheck::logAndCheck;
using ExitCheck::require;

namespace {

class HostSettings : public Singleton<HostSettings> {
 public:
  int value = 7;

 private:
  friend class Singleton<HostSettings>;
  HostSettings() = default;
};

OrvanCore* coreOfMain = nullptr;
HostSettings* settingsOfFirstHandler = nullptr;

void registeredAfterFirstUse() {
  logAndCheck("handler registered after the first use\n");
  require(Singleton<OrvanCore>::getInstance() == coreOfMain, "the core module of main");
  settingsOfFirstHandler = Singleton<HostSettings>::getInstance();
  require(settingsOfFirstHandler->value == 7, "a host singleton created during exit");
  OrvanCore::initializeXmlAPI();
  require(OrvanCore::getXmlApiStartCount() == 1, "the XML start counter");
}

void registeredBeforeFirstUse() {
  logAndCheck("handler registered before the first use\n");
  require(Singleton<OrvanCore>::getInstance() == coreOfMain, "the core module of main");
  require(Singleton<HostSettings>::getInstance() == settingsOfFirstHandler,
          "the host singleton of the other handler");
  require(SingletonManager::getInstance()->isRegistered(settingsOfFirstHandler),
          "the host singleton's registration");
  OrvanCore::terminateXmlAPI();
  require(OrvanCore::getXmlApiStartCount() == 0, "the XML start counter");
}

}  // namespace

int main() {
  if (std::atexit(registeredBeforeFirstUse) != 0) return 2;
  coreOfMain = Singleton<OrvanCore>::getInstance();
  require(OrvanCore::getXmlApiStartCount() == 0, "the XML start counter of main");
  logAndCheck("main returns without destroying the singletons\n");
  if (std::atexit(registeredAfterFirstUse) != 0) return 2;
  return 0;
}
