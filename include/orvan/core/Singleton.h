// Singleton<T>: one object of T per process, created on the first request.
//
//   class Settings : public Singleton<Settings> { ... };
//   Settings* settings = Singleton<Settings>::getInstance();
//   ...
//   Singleton<Settings>::destroyInstance();
//
// getInstance may be called from any thread: creation is serialised by a lock
// of T's class, and once the instance exists the call takes no lock. Nothing
// destroys a singleton on its own; it lives until destroyInstance. Destroying a
// singleton while another thread still uses it is the caller's error: the
// pointer is handed out without a reference count.
#pragma once

#include <orvan/core/SingletonInterface.h>
#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include <atomic>

namespace Orvan {
namespace Core {

template <class T>
class Singleton : public SingletonInterface {
 public:
  /// The instance, constructed on the first call. If the constructor throws,
  /// the class stays without an instance and the exception propagates.
  static T* getInstance() {
    T* object = instance().load(std::memory_order_acquire);
    if (object) return object;
    ThreadLock guard(classLock());
    object = instance().load(std::memory_order_relaxed);
    if (object) return object;
    object = new T();
    instance().store(object, std::memory_order_release);
    return object;
  }

  /// Deletes the instance if there is one; a later getInstance builds a new one.
  static void destroyInstance() {
    ThreadLock guard(classLock());
    T* object = instance().load(std::memory_order_relaxed);
    if (!object) return;
    delete object;
    instance().store(nullptr, std::memory_order_release);
  }

  void destroy() override { destroyInstance(); }

 protected:
  Singleton() = default;

 private:
  /// Function-local statics, built on first use, so that a host's static
  /// constructor never meets them unbuilt.
  static std::atomic<T*>& instance() {
    static std::atomic<T*> object{nullptr};
    return object;
  }
  static Mutex& classLock() {
    static Mutex lock;
    return lock;
  }
};

}  // namespace Core
}  // namespace Orvan
