// Busy waiting for state that another thread is about to change, and the
// counts that such threads share.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#endif

namespace Orvan {
namespace Core {

/// Tells the processor that the thread is spinning, so that a sibling
/// hardware thread runs meanwhile and the spin does not flood the memory bus.
inline void relaxProcessor() {
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_pause();
#elif defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#else
  std::this_thread::yield();
#endif
}

/// One round of a spin: a pause, and every 64th round a yield, so that a
/// thread that spins while the one it waits for has been preempted gives its
/// processor back.
inline void spinRound(unsigned round) {
  if (round % 64 == 63)
    std::this_thread::yield();
  else
    relaxProcessor();
}

/// Takes one from `count` if it is above 0 and answers whether it did, with
/// `order` on success.
inline bool takeOneIfAny(std::atomic<std::int32_t>& count, std::memory_order order) {
  std::int32_t current = count.load(std::memory_order_relaxed);
  while (current > 0)
    if (count.compare_exchange_weak(current, current - 1, order, std::memory_order_relaxed))
      return true;
  return false;
}

/// A lock for a few instructions of work, taken without the kernel: waiting
/// threads spin (and yield now and then) instead of sleeping. Only for
/// sections that never block and never run foreign code.
class SpinLock {
 public:
  void lock() {
    for (unsigned round = 0; locked.exchange(true, std::memory_order_acquire); ++round)
      while (locked.load(std::memory_order_relaxed)) spinRound(round++);
  }
  /// Takes the lock if it is free, without waiting.
  bool tryLock() {
    return !locked.load(std::memory_order_relaxed) &&
           !locked.exchange(true, std::memory_order_acquire);
  }
  void unlock() { locked.store(false, std::memory_order_release); }
  /// Whether some thread holds the lock now. When it answers false, the
  /// writes of the last holder, made before it left the lock, are seen.
  bool isLocked() const { return locked.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> locked{false};
};

/// Holds a SpinLock for its lifetime.
class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock& lock_) : lock(lock_) { lock.lock(); }
  ~SpinLockGuard() { lock.unlock(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock& lock;
};

}  // namespace Core
}  // namespace Orvan
