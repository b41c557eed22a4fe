#include <orvan/utils/Process.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/utils/Paths.h>

#include <algorithm>
#include <atomic>

#include "utils/ProcessBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

std::string dataFolder(const char* variable, const std::string& name) {
  std::string base;
  if (!getEnvironmentVariable(variable, base) || base.empty()) base = backend::defaultDataFolder();
  toForwardSlashes(base);
  return base + "/" + name;
}

/// 0 until the first getCPUCoreCount. Read without a lock: concurrent first
/// calls store the same number.
std::atomic<unsigned int>& processorCount() {
  static std::atomic<unsigned int> count{0};
  return count;
}

}  // namespace

std::string getProgramPath() {
  std::string path = backend::modulePath();
  if (path.empty())
    ORVAN_THROW(ExceptionSystem, "unable get program path",
                "Orvan::Core::Portable::getProgramPath");
  return path;
}

std::string getCurrentDirectory() { return backend::currentDirectory(); }

std::string getTempPath() { return backend::tempPath(); }

std::string getUserName() { return backend::userName(); }

void sleep(unsigned int milliseconds) { backend::pause(milliseconds); }

bool getEnvironmentVariable(const std::string& name, std::string& value) {
  return backend::environmentVariable(name, value);
}

std::string getAllUsersProfilePath(const std::string& name) {
  return dataFolder("ALLUSERSPROFILE", name);
}

std::string getAppDataPath(const std::string& name) { return dataFolder("APPDATA", name); }

unsigned int getCPUCoreCount() {
  unsigned int count = processorCount().load(std::memory_order_relaxed);
  if (count != 0) return count;
  // A system that does not answer counts as one processor: callers divide work
  // by this number.
  count = std::max(backend::countProcessors(), 1u);
  processorCount().store(count, std::memory_order_relaxed);
  return count;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
