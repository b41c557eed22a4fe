// Static destructors that log, in a host that returns from main without
// destroying the singletons.
//
// `early` is built before the library is first used, so it is destroyed after
// every static that the library builds on first use; `late` is built after
// that first use and destroyed before. Both run after the main thread's
// thread-local objects have been destroyed.
#include "ExitCheck.h"

#include <string>

using namespace Orvan::Core;
using ExitCheck::logAndCheck;

namespace {

struct LogsWhenDestroyed {
  explicit LogsWhenDestroyed(const char* name_) : name(name_) {}
  ~LogsWhenDestroyed() {
    logAndCheck(std::string(name) + " static destroyed\n");
    // Longer than any line of main: formatting it needs a larger buffer.
    logAndCheck(std::string(10000, name[0]) + "\n");
    ExitCheck::require(Singleton<OrvanCore>::getInstance() != nullptr, "the core module");
  }
  const char* name;
};

LogsWhenDestroyed early("early");

}  // namespace

int main() {
  logAndCheck("main returns without destroying the singletons\n");
  static LogsWhenDestroyed late("late");
  return 0;
}
