#include <orvan/core/SingletonManager.h>

#include <orvan/thread/ThreadLock.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Orvan {
namespace Core {

namespace detail {

namespace {

/// Every singleton class's slot, by type name.
struct SlotTable {
  Mutex mutex;
  std::map<std::string, std::unique_ptr<SingletonSlot>> slots;
};

SlotTable& slotTable() {
  // Built on first use and never destroyed: the host's static destructors,
  // its atexit handlers and the pool's workers may still ask for singletons
  // (the log does for each line) while the process exits, in whatever order
  // the statics of the host and of the library are destroyed.
  static SlotTable* const table = new SlotTable;
  return *table;
}

}  // namespace

SingletonSlot& singletonSlotFor(const std::type_info& type) {
  std::string key = type.name();
  // Classes in unnamed namespaces of different source files may carry the
  // same name; such a class never crosses a module, so its own type_info
  // object tells it apart.
  if (key.find("_GLOBAL__N_") != std::string::npos)
    key += "@" + std::to_string(reinterpret_cast<std::uintptr_t>(&type));
  SlotTable& table = slotTable();
  ThreadLock guard(table.mutex);
  std::unique_ptr<SingletonSlot>& slot = table.slots[key];
  if (!slot) slot = std::make_unique<SingletonSlot>();
  return *slot;
}

void prepareSingletonManager() { SingletonManager::getInstance(); }

void registerSingleton(SingletonInterface* singleton) {
  SingletonManager::registerSingleton(singleton);
}

void unregisterSingleton(SingletonInterface* singleton) {
  SingletonManager::unregisterSingleton(singleton);
}

}  // namespace detail

SingletonManager::SingletonManager() = default;

SingletonManager::~SingletonManager() {
  // Each destroy removes its singleton from the registry through
  // unregisterSingleton (this manager is still the instance until it is
  // deleted), so the loop advances; singletons created meanwhile join it. The
  // registry is read under its lock, which is released before destroy runs.
  for (;;) {
    SingletonInterface* first = nullptr;
    {
      ThreadLock guard(registryMutex);
      if (registry.empty()) break;
      first = *registry.begin();
    }
    first->destroy();
  }
}

void SingletonManager::registerSingleton(SingletonInterface* singleton) {
  SingletonManager* manager = getInstance();
  if (singleton == manager) return;
  ThreadLock guard(manager->registryMutex);
  manager->registry.insert(singleton);
}

void SingletonManager::unregisterSingleton(SingletonInterface* singleton) {
  SingletonManager* manager = getInstance();
  if (singleton == manager) return;
  ThreadLock guard(manager->registryMutex);
  manager->registry.erase(singleton);
}

bool SingletonManager::isRegistered(SingletonInterface* singleton) {
  ThreadLock guard(registryMutex);
  return registry.count(singleton) != 0;
}

std::size_t SingletonManager::getRegisteredCount() {
  ThreadLock guard(registryMutex);
  return registry.size();
}

}  // namespace Core
}  // namespace Orvan
