/// @file
/// The SingletonManager: a singleton that knows every other live singleton and
/// can destroy them all at once.
///
/// Every Singleton<T> registers with it when created (creating the manager on
/// the first registration) and unregisters when destroyed; the manager never
/// lists itself. Singleton<SingletonManager>::destroyInstance destroys every
/// registered singleton, lowest address first, including singletons created
/// while that runs, and then the manager.
///
/// Threads: every operation may be called from any thread. `registryMutex` is
/// held only for one look-up, insertion or removal, never while a singleton is
/// destroyed, and is always taken after a class lock, never before one. The
/// destruction of all singletons is the caller's to order: no other thread may
/// still use a singleton then.
#pragma once

#include <orvan/Export.h>
#include <orvan/core/Singleton.h>
#include <orvan/thread/Mutex.h>

#include <cstddef>
#include <set>

namespace Orvan {
namespace Core {

/// The registry of live singletons, itself a singleton.
class ORVAN_API SingletonManager : public Singleton<SingletonManager> {
 public:
  /// Destroys every registered singleton (see the header comment).
  ~SingletonManager() override;

  /// Adds a singleton to the registry; the manager itself and a singleton that
  /// is already listed change nothing.
  static void registerSingleton(SingletonInterface* singleton);
  /// Removes a singleton from the registry; an unlisted one changes nothing.
  static void unregisterSingleton(SingletonInterface* singleton);

  /// Whether the singleton is listed.
  bool isRegistered(SingletonInterface* singleton);
  /// How many singletons are listed.
  std::size_t getRegisteredCount();

 private:
  friend class Singleton<SingletonManager>;
  SingletonManager();

  Mutex registryMutex;
  std::set<SingletonInterface*> registry;  // guarded by registryMutex
};

}  // namespace Core
}  // namespace Orvan
