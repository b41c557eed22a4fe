#include <orvan/core/OrvanCore.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/network/socket/Sockets.h>
#include <orvan/text/Conversion.h>
#include <orvan/text/StringUtils.h>
#include <orvan/thread/Parallel.h>
#include <orvan/utils/Filesystem.h>
#include <orvan/utils/Paths.h>
#include <orvan/utils/Process.h>
#include <orvan/utils/SessionId.h>

#include "core/SessionLogKeeper.h"
#include "diagnostics/LogSinkList.h"
#include "utils/SessionOwners.h"

#include <memory>
#include <vector>

namespace Orvan {
namespace Core {

namespace {

constexpr int temporaryDirectoryAttempts = 4;
constexpr unsigned temporaryDirectoryPauseMilliseconds = 800;

/// The start counter of the XML layer and its lock.
struct XmlApiState {
  Mutex mutex;
  int starts = 0;
};

XmlApiState& xmlApiState() {
  // Built on first use and never destroyed: a host may start or stop the XML
  // layer (or destroy the core module) from its exit handlers.
  static XmlApiState* const state = new XmlApiState;
  return *state;
}

/// A level's bit in the log masks.
constexpr std::uint32_t levelBit(LogLevel level) { return 1u << level; }

constexpr std::uint32_t consoleLevels = levelBit(ERR) | levelBit(WARN) | levelBit(INFO);
constexpr std::uint32_t sessionLogLevels =
    levelBit(ERR) | levelBit(WARN) | levelBit(INFO) | levelBit(LOG) | levelBit(EXC);

}  // namespace

OrvanCore::OrvanCore()
    : consoleLevelMask(consoleLevels),
      sessionLogLevelMask(sessionLogLevels),
      sinkLevelMask(0),
      console(&ownConsole),
      initialized(false),
      sessionLog(nullptr),
      sinks(std::make_unique<LogSinkList>(sinkLevelMask)) {
  // The exception level joins the console mask last.
  consoleLevelMask |= levelBit(EXC);
}

OrvanCore::~OrvanCore() { SessionLogKeeper::retire(sessionLog.exchange(nullptr)); }

std::string OrvanCore::getName() const { return "Core"; }

void OrvanCore::onCreate() { registerModule(this); }

void OrvanCore::onDestroy() {
  // Destroyers and receivers may log: they run while the console, the session
  // log and the sinks are still there, and while this is still the instance.
  // The sinks go last, so that they have those lines; a sink's destructor may
  // log too, to the console and the session log.
  dataBase.clear();
  detachAll();
  sinks->clear();
  terminateXmlAPI();
  unregisterModule(this);
}

void OrvanCore::onPropertyChanged(const std::string& name) {
  constexpr std::uint32_t debugBit = levelBit(DBGCUST);
  if (name == ThreadCount_Name_) {
    Parallel::Pool::instance()->setSize(threadCount);
  } else if (name == EnableDebugLog_Name_) {
    if (enableDebugLog)
      sessionLogLevelMask |= debugBit;
    else
      sessionLogLevelMask &= ~debugBit;
  }
}

void OrvanCore::setThreadCount(int count) {
  ThreadCount_Tool_::getInstance()->fromString(&threadCount, intToString(count));
  onPropertyChanged(ThreadCount_Name_);
}

void OrvanCore::setEnableDebugLog(bool enable) {
  EnableDebugLog_Tool_::getInstance()->fromString(&enableDebugLog, boolToString(enable));
  onPropertyChanged(EnableDebugLog_Name_);
}

void OrvanCore::addSink(LogSink* sink, std::uint32_t levelMask) { sinks->add(sink, levelMask); }

bool OrvanCore::removeSink(LogSink* sink) { return sinks->remove(sink); }

bool OrvanCore::setSinkLevelMask(LogSink* sink, std::uint32_t levelMask) {
  return sinks->setLevelMask(sink, levelMask);
}

void OrvanCore::registerModule(Module* module) {
  ThreadLock guard(moduleRegistryMutex);
  moduleRegistry.insert(module);
}

void OrvanCore::unregisterModule(Module* module) {
  ThreadLock guard(moduleRegistryMutex);
  moduleRegistry.erase(module);
}

std::set<Module*> OrvanCore::getModules() const {
  ThreadLock guard(moduleRegistryMutex);
  return moduleRegistry;
}

void OrvanCore::initialize(const std::string& productName_, const std::string& version_,
                           const std::string& tag) {
  initialized = true;
  productName = productName_;
  version = version_;

  const std::string userDirectory = getUserDirectory();
  Portable::createDirectory(userDirectory);
  Portable::createDirectory(getSharedDirectory());

  const std::string logName = tag.empty() ? "lastSession.log" : "[" + tag + "]lastSession.log";
  // Other threads may log at any time and read the published file without a
  // lock: it is opened first and published after. A file that cannot be
  // opened is published closed (the log skips it) before the failure goes on.
  auto log = std::make_unique<RegularFile>(userDirectory + "/" + logName);
  try {
    log->openFile(FileStreamMode::Write);
  } catch (...) {
    SessionLogKeeper::retire(sessionLog.exchange(log.release()));
    throw;
  }
  SessionLogKeeper::retire(sessionLog.exchange(log.release()));

  Log::info("%s v%s\n", productName.c_str(), getVersion(-1).c_str());
  Log::log("%d CPU Cores\n", static_cast<int>(Portable::getCPUCoreCount()));

  createTemporaryDirectory();

  try {
    const std::string installation = getInstallationDirectory();
    Log::log("Installation directory = %s\n", installation.c_str());
  } catch (const Exception&) {
    // The installation folder is only reported; initialisation goes on without it.
  }

  Log::log("Initializing XML API\n");
  initializeXmlAPI();
  Log::log("XML API initialized\n");

  Log::log("Initializing Network API\n");
  Portable::initializeNetworkAPI();
  Log::log("Network API initialized\n");
}

void OrvanCore::createTemporaryDirectory() {
  for (int attempt = 0; attempt < temporaryDirectoryAttempts; ++attempt) {
    std::string variable;
    // An empty value would put the session's folder at the root of the
    // filesystem: it counts as unset, as an empty APPDATA does.
    const bool variableSet =
        Portable::getEnvironmentVariable("ORV_TMP_DIR", variable) && !variable.empty();
    const std::string sessionId = Portable::generateSessionId();
    Log::log("Session ID = %s\n", sessionId.c_str());
    std::string sharedParent;
    if (variableSet) {
      Log::log("ORV_TMP_DIR = %s\n", variable.c_str());
      temporaryDirectory = variable + "/" + sessionId;
    } else {
      Log::log("ORV_TMP_DIR is empty\n");
      // The system path ends with a separator, so the path holds a doubled one.
      sharedParent = Portable::getTempPath() + "/OrvanTMP";
      Portable::toForwardSlashes(sharedParent);
      temporaryDirectory = Portable::getTempPath() + "/OrvanTMP/" + sessionId;
    }
    Portable::toForwardSlashes(temporaryDirectory);
    Log::log("Creating temporary directory %s\n", temporaryDirectory.c_str());
    try {
      // Other users share the system's temporary folder: the common parent is
      // created like the system's own, and the session's folder exclusively, so
      // that nobody can have prepared it in advance.
      if (!sharedParent.empty()) Portable::createSharedDirectory(sharedParent);
      Portable::createExclusiveDirectory(temporaryDirectory);
      // Beside the folder, which stays as the host leaves it. Without it the
      // folder is simply never taken for a left-over one.
      Portable::writeSessionOwner(
          temporaryDirectory.substr(0, temporaryDirectory.size() - sessionId.size() - 1), sessionId,
          productName);
      Log::log("Temporary directory created\n");
      return;
    } catch (const Exception&) {
      Portable::sleep(temporaryDirectoryPauseMilliseconds);
    }
  }
  ORVAN_THROW(ExceptionCore, "Unable to create temporary directory",
              "Orvan::Core::OrvanCore::initialize");
}

int OrvanCore::removeStaleTemporaryDirectories() {
  const std::size_t slash = temporaryDirectory.find_last_of('/');
  if (slash == std::string::npos)
    ORVAN_THROW(ExceptionCore, "the session has no temporary directory yet",
                "Orvan::Core::OrvanCore::removeStaleTemporaryDirectories");
  return Portable::removeStaleSessions(temporaryDirectory.substr(0, slash),
                                       temporaryDirectory.substr(slash + 1), productName);
}

std::string OrvanCore::getVersion(int depth) const {
  if (depth <= 0) return version;
  const std::vector<std::string> pieces = split(version, ".");
  std::string result;
  for (std::size_t i = 0; i < pieces.size() && i < static_cast<std::size_t>(depth); ++i) {
    if (i > 0) result += ".";
    result += pieces[i];
  }
  return result;
}

std::string OrvanCore::getUserDirectory() const { return Portable::getAppDataPath(productName); }

std::string OrvanCore::getSharedDirectory() const {
  return Portable::getAllUsersProfilePath(productName);
}

std::string OrvanCore::getInstallationDirectory() const {
  return Portable::getDirectoryName(Portable::getProgramPath());
}

void OrvanCore::initializeXmlAPI() {
  XmlApiState& state = xmlApiState();
  ThreadLock guard(state.mutex);
  // The first start (the count was 0 or below) is where the XML layer's global
  // set-up belongs; the XML writer and the wide-character document need none.
  ++state.starts;
}

void OrvanCore::terminateXmlAPI() {
  XmlApiState& state = xmlApiState();
  ThreadLock guard(state.mutex);
  // The last stop would run the global tear-down, which is likewise empty.
  --state.starts;
}

int OrvanCore::getXmlApiStartCount() {
  XmlApiState& state = xmlApiState();
  ThreadLock guard(state.mutex);
  return state.starts;
}

}  // namespace Core
}  // namespace Orvan
