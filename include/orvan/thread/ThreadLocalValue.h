/// @file
/// One value of type T per thread.
///
/// Each thread that calls `get` receives its own value, a copy of the default
/// made on its first call. Threads are told apart by their key (see
/// Thread::getCurrentKey): the index of a thread started through Thread, a key
/// of its own for any other thread. Keys are given back when their threads end
/// and handed out again, so a thread that receives a key given back earlier
/// finds the value that the key's previous holder left. Values are kept until
/// the ThreadLocalValue is destroyed, so their number is bounded by the most
/// threads alive at once.
///
/// Threads: `get` may be called from any thread; the value it returns belongs
/// to the calling thread, which uses it without a lock. The object must not be
/// destroyed while another thread still calls `get` or uses its value.
///
/// A header-only template: it is instantiated in the code that uses it.
#pragma once

#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadLock.h>
#include <orvan/thread/ThreadSafe.h>

#include <cstdint>
#include <map>

namespace Orvan {
namespace Core {

/// One value of T per thread, made from a default on the thread's first call.
template <typename T>
class ThreadLocalValue : public ThreadSafe {
 public:
  /// Keeps a copy of `defaultValue` for the threads that have no value yet.
  explicit ThreadLocalValue(const T& defaultValue_ = T()) : defaultValue(defaultValue_) {}

  /// Destroys every thread's value, then the default.
  ~ThreadLocalValue() override = default;

  /// The calling thread's value, created from the default on its first call.
  /// The reference stays valid as long as this object lives.
  T& get() {
    const std::int32_t key = Thread::getCurrentKey();
    ThreadLock lock(mutex);
    auto found = values.find(key);
    if (found == values.end()) found = values.emplace(key, defaultValue).first;
    return found->second;
  }

 private:
  T defaultValue;
  /// Guarded by `mutex` (the structure of the map, not the values).
  std::map<std::int32_t, T> values;
};

}  // namespace Core
}  // namespace Orvan
