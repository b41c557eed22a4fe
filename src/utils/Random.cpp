#include <orvan/utils/Random.h>

#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>
#include <orvan/utils/Clock.h>

#include <memory>

#include "utils/RandomSequence.h"

namespace Orvan {
namespace Core {
namespace Random {

namespace {

/// The process's one sequence and the lock under which it is seeded and drawn
/// from. Built on first use.
struct SharedSequence {
  Mutex lock;
  std::unique_ptr<RandomSequence> sequence;  // null until the first draw
};

SharedSequence& shared() {
  static SharedSequence state;
  return state;
}

/// The seeded sequence; the caller holds shared().lock.
RandomSequence& seeded(SharedSequence& state) {
  if (!state.sequence) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    Portable::getLocalTime(year, month, day, &hour, &minute, &second);
    state.sequence.reset(new RandomSequence(
        static_cast<std::uint32_t>(year + month + day + hour + minute + second)));
  }
  return *state.sequence;
}

}  // namespace

double getDouble(double minimum, double maximum) {
  SharedSequence& state = shared();
  ThreadLock guard(state.lock);
  return drawToRange(seeded(state).next(), minimum, maximum);
}

void getBytes(void* buffer, std::size_t length) {
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  SharedSequence& state = shared();
  ThreadLock guard(state.lock);
  RandomSequence& sequence = seeded(state);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = drawToByte(sequence.next());
}

}  // namespace Random
}  // namespace Core
}  // namespace Orvan
