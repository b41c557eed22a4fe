/// @file
/// The core module: the one object per process that holds the host's session.
///
/// ```cpp
/// OrvanCore* core = Singleton<OrvanCore>::getInstance();
/// if (!core->isInitialized()) core->initialize("Demo", "1.2.3", "");
/// ```
///
/// `initialize` creates the product's per-user and all-users data folders, opens
/// the session log in the per-user folder (emptying the previous session's),
/// creates a fresh temporary folder named by a random session identifier, and
/// starts the XML layer; it undoes nothing when it fails.
///
/// The core module is the module named "Core" and keeps the registry of live
/// modules; it is an emitter to which receivers can attach. It also holds what
/// the other services share: the two log-level masks, the session log, the
/// console in use, the log sinks that the host installs (LogSink.h), the entity
/// database and the two settings "ThreadCount" (the job pool's worker count) and
/// "EnableDebugLog" (the session log records DBGCUST). The session's folders and
/// its log stay on disk when the core module is destroyed; the log file stays
/// open until the process ends.
///
/// Threads: `initialize` is called once, from one thread, before the host uses
/// the library's other services; what it stored (the product name, the version,
/// the folders) may then be read from any thread. The module registry, the XML
/// layer's start count and the emitter take locks of their own, so any thread
/// may use them. The masks, the console and the session log are atomic and read
/// by the log from any thread without a lock; a console replaced with
/// setConsole may still be printing another thread's line when the call
/// returns, so the host keeps it alive while any thread may still log through
/// it. Sinks are added and removed from any thread at any time, also from
/// inside a sink's `write`. The settings are property values, written by the
/// host through the property framework (or with setThreadCount and
/// setEnableDebugLog) from one thread at a time and applied by
/// onPropertyChanged; a change of "ThreadCount" resizes the job pool, so it
/// must not be made from inside a job.
#pragma once

#include <orvan/Export.h>
#include <orvan/core/Module.h>
#include <orvan/core/Singleton.h>
#include <orvan/database/DataBase.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/LogSink.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/template/Emitter.h>
#include <orvan/thread/Mutex.h>
#include <orvan/utils/Process.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Orvan {
namespace Core {

class RegularFile;
class LogSinkList;

/// The core module, named "Core": the session, the shared services and the
/// registry of modules.
class ORVAN_API OrvanCore : public Singleton<OrvanCore>, public Module, public Emitter {
 public:
  /// Leaves the session's folders and log on disk.
  ~OrvanCore() override;

  /// "Core".
  std::string getName() const override;

  /// Lists a module while it exists (modules call it from their onCreate); a
  /// module already listed is not added twice. Any thread may call it.
  void registerModule(Module* module);
  /// Removes a module from the list (from its onDestroy); an unlisted one
  /// changes nothing.
  void unregisterModule(Module* module);
  /// The live modules, ordered by address.
  std::set<Module*> getModules() const;

  /// Whether `initialize` has been entered (also when it then failed).
  bool isInitialized() const { return initialized; }

  /// Sets up the session of the host process; see the header comment. The tag,
  /// when not empty, names the session log "[<tag>]lastSession.log". Throws the
  /// exception of the failing step; `isInitialized` is true from the start.
  void initialize(const std::string& productName, const std::string& version,
                  const std::string& tag);

  /// The product name given to `initialize`; empty before.
  std::string getProductName() const { return productName; }

  /// The version text, whole when `depth` is 0 or negative, else cut after its
  /// first `depth` dot-separated components ("2.3.1" at depth 2 is "2.3").
  std::string getVersion(int depth) const;

  /// The per-user data folder of the product, computed anew on each call.
  std::string getUserDirectory() const;
  /// The all-users data folder of the product, computed anew on each call.
  std::string getSharedDirectory() const;
  /// The folder of the module file that contains the library; throws the
  /// ExceptionSystem of Portable::getProgramPath when it cannot be found.
  std::string getInstallationDirectory() const;
  /// The session's temporary folder (forward slashes): under the folder that the
  /// environment variable ORV_TMP_DIR names or, when it is unset or empty,
  /// under the system's temporary path and "OrvanTMP". Empty before
  /// `initialize`.
  std::string getTemporaryDirectory() const { return temporaryDirectory; }

  /// Removes the temporary folders that earlier sessions of this product left
  /// behind when their process ended without removing them, and answers how
  /// many went. Each session writes a marker "<identifier>.owner" beside its
  /// folder, with the product name, the process id and the process's start
  /// time (so that a later process with the same id does not pass for the
  /// old one). Only the folder that holds this session's own folder is
  /// looked at; a folder goes only with a marker of this product and of the
  /// calling user whose process has ended. Links inside are removed
  /// themselves, never followed. A process that cannot be inspected counts as
  /// running. Trees of any depth go, with a fixed number of open files. A
  /// folder that cannot be removed whole (or that is moved while it is being
  /// removed) keeps its marker for a later call. Processes that remove at the
  /// same time count each folder once between them. Throws ExceptionCore
  /// before `initialize`.
  int removeStaleTemporaryDirectories();

  /// The console in use: the core module's own unless the host set another.
  Console* getConsole() const { return console.load(std::memory_order_acquire); }
  /// Makes the log and the progress bar use a console of the host's, which the
  /// core module does not own; null restores the core module's own console.
  void setConsole(Console* replacement) {
    console.store(replacement ? replacement : &ownConsole, std::memory_order_release);
  }

  /// Installs `sink`, made with `new`, for the levels of `levelMask` (bit n
  /// stands for level n): every later line at one of them reaches it, after
  /// the console and the sinks added before it. The core module owns the sink
  /// from the call on, also when the call throws: ExceptionCore "No log sink
  /// given" for null, ExceptionSystem "Unable to create a log sink lock" when
  /// the system has no room for its lock (the sink is deleted), and
  /// ExceptionCore "Log sink already installed" for a sink that is (it stays
  /// installed as it was). Any thread may call it at any time, also a sink
  /// from inside its `write`.
  void addSink(LogSink* sink, std::uint32_t levelMask);
  /// Uninstalls `sink` and deletes it; false, and nothing happens, when it is
  /// not installed. Once this returns the sink is not called again and is
  /// deleted: a `write` that runs on another thread is waited for. Called from
  /// inside a sink's `write` (of this sink or another), it waits for nothing:
  /// the sink is no longer called, and is deleted once the line being written
  /// has been to every sink.
  bool removeSink(LogSink* sink);
  /// Gives an installed sink the levels of `levelMask` for the lines that
  /// follow; false when the sink is not installed.
  bool setSinkLevelMask(LogSink* sink, std::uint32_t levelMask);
  /// The levels that at least one installed sink takes; read without a lock.
  std::uint32_t getSinkLevelMask() const { return sinkLevelMask.load(std::memory_order_relaxed); }

  /// Counted start of the XML layer; the first start runs its global set-up.
  static void initializeXmlAPI();
  /// Counted stop of the XML layer; the last stop runs its global tear-down.
  static void terminateXmlAPI();
  /// Starts minus stops of the XML layer so far.
  static int getXmlApiStartCount();

  ORVAN_PROPERTIES_BEGIN()
  /// The setting "ThreadCount": the number of worker threads of the job pool
  /// (by default the processor count); applying a change rebuilds the workers.
  ORVAN_PROPERTY_EX(Integer, ThreadCount, threadCount,
                    static_cast<std::int32_t>(Portable::getCPUCoreCount()),
                    PropertyFixedValues().withFlagA())
  /// The setting "EnableDebugLog": whether the session log records the custom
  /// debug level DBGCUST.
  ORVAN_PROPERTY_EX(Boolean, EnableDebugLog, enableDebugLog, false,
                    PropertyFixedValues().withFlagA())
  ORVAN_PROPERTIES_END()

  /// Applies a changed setting: "ThreadCount" resizes the job pool (and throws
  /// its ExceptionCore when jobs are queued), "EnableDebugLog" adds or removes
  /// DBGCUST in the session-log mask. Other names change nothing.
  void onPropertyChanged(const std::string& name) override;

  /// Sets "ThreadCount" as its property does: the value is written through
  /// the property's text form, then onPropertyChanged applies it (and throws
  /// its ExceptionCore when jobs are queued; the new value is kept).
  void setThreadCount(int count);
  /// Sets "EnableDebugLog" likewise: the session log records DBGCUST while
  /// it is true.
  void setEnableDebugLog(bool enable);

  /// The live modules; guarded by moduleRegistryMutex, because two host
  /// modules created on two threads hold two different class locks.
  std::set<Module*> moduleRegistry;
  /// Guards `moduleRegistry`.
  mutable Mutex moduleRegistryMutex;
  /// Path of the session's temporary folder, forward slashes.
  std::string temporaryDirectory;
  /// The entity database; cleared when the core module is destroyed.
  DataBase dataBase;
  /// Log levels shown on the console: bit n stands for level n.
  std::atomic<std::uint32_t> consoleLevelMask;
  /// Log levels written to the session log.
  std::atomic<std::uint32_t> sessionLogLevelMask;

 private:
  /// The union of the sinks' masks, kept by the sink list; beside the two
  /// masks above, which the log reads with it for every line.
  std::atomic<std::uint32_t> sinkLevelMask;

 public:
  /// The console in use (see getConsole); read by the log from any thread.
  std::atomic<Console*> console;
  /// The core module's own console.
  Console ownConsole;
  /// True from the first step of `initialize` on.
  bool initialized;
  /// The product name given to `initialize`.
  std::string productName;
  /// The version text given to `initialize`.
  std::string version;
  /// The session log, created by `initialize`. Never closed by the core module:
  /// when the core module goes, the file stays open until the process ends.
  std::atomic<RegularFile*> sessionLog;

 protected:
  /// Lists the core module's own Module part.
  void onCreate() override;
  /// Clears the entity database, detaches every receiver and removes every
  /// sink while every member (the console among them) still stands, stops the
  /// XML layer that `initialize` started and unlists the core module.
  void onDestroy() override;

 private:
  friend class Singleton<OrvanCore>;
  /// The log's way to the installed sinks (src/diagnostics/Log.cpp).
  friend struct LogSinkAccess;
  OrvanCore();

  /// Creates the session's temporary folder: four attempts, each with a new
  /// session identifier, 800 ms apart.
  void createTemporaryDirectory();

  /// The installed sinks, in the order they were added.
  const std::unique_ptr<LogSinkList> sinks;
};

}  // namespace Core
}  // namespace Orvan
