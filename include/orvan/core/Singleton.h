/// @file
/// Singleton<T>: one object of T per process, created on the first request.
///
/// ```cpp
/// class Settings : public Singleton<Settings> {
///   friend class Singleton<Settings>;
///   Settings();
/// };
/// Settings* settings = Singleton<Settings>::getInstance();
/// ...
/// Singleton<Settings>::destroyInstance();
/// ```
///
/// A new instance is registered with the SingletonManager, and its onCreate runs
/// once; onDestroy runs right before it is unregistered and deleted.
///
/// Nothing destroys a singleton on its own, neither at exit nor at unload: it
/// lives until destroyInstance of its class, or of the SingletonManager, which
/// destroys every registered singleton. The pointer is handed out without a
/// reference count.
///
/// Each class's instance pointer and lock are kept inside the library, looked
/// up by the class's type name, so that there is one per process even when the
/// library is a shared library and a host instantiates Singleton<T> itself.
/// They are never destroyed: getInstance and destroyInstance work until the
/// process ends, also from static destructors, atexit handlers and threads
/// that still run while the process exits.
///
/// Threads: getInstance and destroyInstance may be called from any thread.
/// Creation and destruction are serialised by a lock of T's class, held while
/// T's constructor and onCreate, or onDestroy and T's destructor, run; once the
/// instance exists, getInstance takes no lock (an acquire load of the instance
/// pointer, published with a release store). Destroying a singleton while
/// another thread still uses it is the caller's error. What T's own members
/// allow is T's to say.
#pragma once

#include <orvan/Export.h>
#include <orvan/core/SingletonInterface.h>
#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include <atomic>
#include <type_traits>
#include <typeinfo>

namespace Orvan {
namespace Core {

class SingletonManager;

namespace detail {

/// The process-wide state of one singleton class.
struct SingletonSlot {
  std::atomic<void*> instance{nullptr};
  /// The class lock: held while the instance is created or destroyed.
  Mutex lock;
};

/// The slot of the class of this type, created on first request and never
/// destroyed. Classes are told apart by their type name, which every module
/// that instantiates Singleton<T> agrees on.
ORVAN_API SingletonSlot& singletonSlotFor(const std::type_info& type);

/// Creates the SingletonManager if there is none yet. A new singleton calls it
/// before it takes its own class lock, so that the manager's class lock is
/// never taken while another class lock is held (the manager's destruction
/// takes them in the opposite order).
ORVAN_API void prepareSingletonManager();

/// Registration with the SingletonManager (which these create on first use).
ORVAN_API void registerSingleton(SingletonInterface* singleton);
ORVAN_API void unregisterSingleton(SingletonInterface* singleton);

}  // namespace detail

/// The base that makes T a process-wide object: derive T from Singleton<T>,
/// make its constructor private and Singleton<T> its friend.
template <class T>
class Singleton : public SingletonInterface {
 public:
  /// The instance, constructed, registered and announced (onCreate) on the
  /// first call. If the constructor throws, the class stays without an
  /// instance and the exception propagates; an exception from onCreate
  /// propagates with the instance already stored and registered.
  static T* getInstance() {
    detail::SingletonSlot& state = slot();
    if (void* object = state.instance.load(std::memory_order_acquire))
      return static_cast<T*>(object);
    if (!std::is_same<T, SingletonManager>::value) detail::prepareSingletonManager();
    ThreadLock guard(state.lock);
    if (void* object = state.instance.load(std::memory_order_relaxed))
      return static_cast<T*>(object);
    T* object = new T();
    state.instance.store(object, std::memory_order_release);
    detail::registerSingleton(object);
    static_cast<Singleton<T>*>(object)->onCreate();
    return object;
  }

  /// Runs onDestroy, unregisters and deletes the instance, if there is one; a
  /// later getInstance builds a new one.
  static void destroyInstance() {
    detail::SingletonSlot& state = slot();
    ThreadLock guard(state.lock);
    T* object = static_cast<T*>(state.instance.load(std::memory_order_relaxed));
    if (!object) return;
    static_cast<Singleton<T>*>(object)->onDestroy();
    detail::unregisterSingleton(object);
    delete object;
    state.instance.store(nullptr, std::memory_order_release);
  }

  /// destroyInstance of T.
  void destroy() override { destroyInstance(); }

 protected:
  /// Only T's own constructor builds the base.
  Singleton() = default;

  /// Runs once, right after the instance is created and registered.
  virtual void onCreate() {}
  /// Runs right before the instance is unregistered and deleted.
  virtual void onDestroy() {}

 private:
  /// The class's slot, looked up once per module that instantiates this.
  static detail::SingletonSlot& slot() {
    static detail::SingletonSlot& state = detail::singletonSlotFor(typeid(T));
    return state;
  }
};

}  // namespace Core
}  // namespace Orvan
