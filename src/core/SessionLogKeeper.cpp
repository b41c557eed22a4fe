#include "core/SessionLogKeeper.h"

#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include <memory>
#include <vector>

namespace Orvan {
namespace Core {
namespace SessionLogKeeper {

namespace {

struct Keeper {
  Mutex mutex;
  std::vector<std::unique_ptr<RegularFile>> files;
};

/// Built on first use; destroyed, closing every file it keeps, at process exit.
Keeper& keeper() {
  static Keeper instance;
  return instance;
}

}  // namespace

void retire(RegularFile* log) {
  if (!log) return;
  Keeper& k = keeper();
  ThreadLock guard(k.mutex);
  k.files.emplace_back(log);
}

}  // namespace SessionLogKeeper
}  // namespace Core
}  // namespace Orvan
