// Faults that a test provokes in its own process, for code that must survive
// them: a process that may open no more descriptors, and a signal that
// interrupts a blocking system call; and limits that a child process (a death
// test) puts on itself, so that code which would hang or grow without bound
// ends it instead. All exist only on POSIX; on Windows `available` and
// `limitThisProcess` answer false and the test skips.
#pragma once

#include <cstdint>

namespace Orvan {
namespace Testing {

/// While it lives, the process may open no new descriptor (its soft limit of
/// open files is 0); descriptors already open stay usable. The old limit comes
/// back on destruction. Root is bound by the limit too.
class DescriptorBlock {
 public:
  DescriptorBlock();
  ~DescriptorBlock();
  DescriptorBlock(const DescriptorBlock&) = delete;
  DescriptorBlock& operator=(const DescriptorBlock&) = delete;

  bool available() const { return active; }

 private:
  bool active = false;
  std::uint64_t savedSoft = 0;
  std::uint64_t savedHard = 0;
};

/// Installs a handler for a spare signal without automatic restart, so that a
/// blocking call of the thread that it hits fails with EINTR, and aims it at
/// the thread that constructs the object. The previous handler comes back on
/// destruction.
class SignalInterrupter {
 public:
  SignalInterrupter();
  ~SignalInterrupter();
  SignalInterrupter(const SignalInterrupter&) = delete;
  SignalInterrupter& operator=(const SignalInterrupter&) = delete;

  bool available() const { return active; }

  /// From another thread: signals the target thread and waits until its
  /// handler has run. Answers false if the handler did not run within 30 s.
  bool interruptOnce();

  /// How many signals the handler has taken since construction.
  int handled() const;

 private:
  bool active = false;
  std::uintptr_t target = 0;
  alignas(8) unsigned char savedAction[256] = {};
};

/// Ends the calling process with SIGALRM after `seconds`, and lets it map at
/// most `moreBytes` beyond what it maps now (a sanitizer's reserved shadow
/// memory included), so that an allocation past that fails. For a child
/// process only: nothing is undone. Answers whether both limits are set.
bool limitThisProcess(unsigned int seconds, std::uint64_t moreBytes);

}  // namespace Testing
}  // namespace Orvan
