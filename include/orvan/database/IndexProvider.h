/// @file
/// Hands out positive 32-bit indices and keeps a value under each of them.
///
/// New indices count up from 1; an index given back by `remove` is handed out
/// again, oldest first, unless reuse is switched off. The values live in the
/// provider's IndexHash; the provider does not own them.
///
/// ```cpp
/// IndexProvider<Entity*, 0> provider;
/// std::int32_t index = provider.add(entity);
/// Entity* same = provider.get(index);
/// provider.remove(index);            // the caller owns the entity again
/// ```
///
/// Threads: every operation but `reset` may be called from any thread. The
/// provider's lock is taken before the table's, never the other way round.
#pragma once

#include <orvan/Export.h>
#include <orvan/database/IndexHash.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>
#include <orvan/thread/ThreadSafe.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>

namespace Orvan {
namespace Core {

// A header-only template: each module that uses it instantiates it, so it
// carries no export mark (a DLL import mark would refuse users' own types).
/// Indices from 1 up, each with a value of type T in an IndexHash of index
/// space `Space`; given-back indices are handed out again.
template <typename T, int Space>
class IndexProvider : public ThreadSafe {
 public:
  /// No index handed out yet; reuse on.
  IndexProvider() : lastIndex(0), providerFlag(true) {}
  /// Frees the table; the values are left alone.
  ~IndexProvider() override {}

  /// Hands out an index with nothing stored under it yet: a released one if
  /// reuse is on and one is waiting, else the one after `lastIndex`. A released
  /// index that was filled again through `set` meanwhile is skipped. Throws
  /// ExceptionCore "no index left" once all positive 32-bit indices are out.
  std::int32_t acquire() {
    ThreadLock guard(mutex);
    while (providerFlag && !releasedIndices.empty()) {
      const std::int32_t index = releasedIndices.front();
      releasedIndices.pop_front();
      if (hash.get(index) == T()) return index;
    }
    if (lastIndex == std::numeric_limits<std::int32_t>::max())
      ORVAN_THROW(ExceptionCore, "no index left", "Orvan::Core::IndexProvider::acquire");
    return ++lastIndex;
  }

  /// Hands out an index and stores `value` under it.
  std::int32_t add(T value) {
    ThreadLock guard(mutex);
    const std::int32_t index = acquire();
    hash.set(index, value);
    return index;
  }

  /// Stores `value` under an index that `acquire` handed out and returns what
  /// was there. Throws ExceptionCore "index %d was not handed out" for an index
  /// outside 1 to `lastIndex`: a clear would never visit it.
  T set(std::int32_t index, T value) {
    ThreadLock guard(mutex);
    if (index < 1 || index > lastIndex)
      ORVAN_THROW(ExceptionCore, "index %d was not handed out", "Orvan::Core::IndexProvider::set",
                  index);
    return hash.set(index, value);
  }

  /// The value under `index`; T() if none.
  T get(std::int32_t index) const { return hash.get(index); }

  /// Takes the value out from under `index` and returns it (T() if none). An
  /// index that held a value is given back for reuse; an empty one is not, so
  /// that a second remove cannot give the same index out twice.
  T remove(std::int32_t index) {
    ThreadLock guard(mutex);
    const T previous = hash.remove(index);
    if (previous != T() && providerFlag) releasedIndices.push_back(index);
    return previous;
  }

  /// The highest index handed out since construction or the last reset.
  std::int32_t getLastIndex() const {
    ThreadLock guard(mutex);
    return lastIndex;
  }

  /// How many given-back indices wait to be handed out again.
  std::size_t getReleasedIndexCount() const {
    ThreadLock guard(mutex);
    return releasedIndices.size();
  }

  /// Whether removed indices are handed out again (on at construction).
  bool reusesIndices() const {
    ThreadLock guard(mutex);
    return providerFlag;
  }
  /// Switches the reuse of removed indices on or off; switching it off
  /// forgets the indices that were waiting.
  void setReuseIndices(bool reuse) {
    ThreadLock guard(mutex);
    providerFlag = reuse;
    if (!reuse) releasedIndices.clear();
  }

  /// The table of values; its lookups without lock (`peek`) serve a caller that
  /// knows nothing else uses the provider.
  const IndexHash<T, Space>& getHash() const { return hash; }

  /// Frees the table, forgets the released indices and starts again from 1.
  /// Takes no lock: for a caller that knows nothing else uses the provider.
  void reset() {
    hash.freeTable();
    releasedIndices.clear();
    lastIndex = 0;
  }

 private:
  /// The highest index handed out; guarded by `mutex`, like the two below.
  std::int32_t lastIndex;
  IndexHash<T, Space> hash;
  /// Indices given back, oldest first.
  std::deque<std::int32_t> releasedIndices;
  /// Whether given-back indices are handed out again.
  bool providerFlag;
};

}  // namespace Core
}  // namespace Orvan
