#include "diagnostics/LogSinkList.h"

#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>

#include <iterator>

#include "thread/ForcedUnwind.h"
#include "utils/RobustLock.h"

namespace Orvan {
namespace Core {

thread_local LogSinkList::Entries* LogSinkList::removedWhileServing = nullptr;

namespace {

[[noreturn]] void refuseInstalledSink() {
  ORVAN_THROW(ExceptionCore, "Log sink already installed", "Orvan::Core::OrvanCore::addSink");
}

}  // namespace

/// One installed sink with its mask and its lock.
struct LogSinkList::Entry {
  /// Takes the sink out of `owned` once its lock exists; throws
  /// ExceptionSystem, leaving `owned` as it was, when the lock cannot be made.
  Entry(std::unique_ptr<LogSink>& owned, std::uint32_t mask)
      : identity(owned.get()), levelMask(mask) {
    if (!Portable::initRobustLock(lock))
      ORVAN_THROW(ExceptionSystem, "Unable to create a log sink lock",
                  "Orvan::Core::OrvanCore::addSink");
    sink = std::move(owned);
  }

  /// Deletes the sink if it is still here, unless the entry is broken: a sink
  /// whose `write` was cut off, and its lock, are left as they are.
  ~Entry() {
    if (broken.load()) {
      sink.release();
      return;
    }
    sink.reset();
    Portable::deleteRobustLock(lock);
  }

  /// Takes the lock; false, without holding it, when the entry is broken or
  /// turns out to be: the lock came back from a thread that ended holding it,
  /// or the system refused it.
  bool acquire() {
    switch (Portable::acquireRobustLock(lock)) {
      case Portable::RobustLockState::Acquired:
        if (!broken.load()) return true;
        break;
      case Portable::RobustLockState::Abandoned:
        broken.store(true);
        break;
      case Portable::RobustLockState::Failed:
        broken.store(true);
        return false;
    }
    Portable::releaseRobustLock(lock);
    return false;
  }

  void release() { Portable::releaseRobustLock(lock); }

  /// Hands `record` to the sink under its lock, unless the entry was removed.
  void serve(const LogRecord& record) {
    if (!acquire()) return;
    struct Release {
      Entry& entry;
      ~Release() { entry.release(); }
    } releaseAtEnd{*this};
    if (removed.load()) return;
    try {
      sink->write(record);
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // The sink loses this line; the caller of the log goes on.
    }
  }

  /// Waits until no write of the removed entry runs, then deletes its sink.
  /// The calling thread holds no sink's lock.
  void retire() {
    if (!acquire()) return;  // broken: left as it is
    std::unique_ptr<LogSink> doomed = std::move(sink);
    release();
  }

  /// The sink as it was added, to find the entry by; stays after the sink is
  /// deleted.
  const LogSink* const identity;
  /// The sink; guarded by `lock` once the entry is listed.
  std::unique_ptr<LogSink> sink;
  std::atomic<std::uint32_t> levelMask;
  /// Set, under the writers' lock, once the entry has left the list: lines
  /// no longer call its sink.
  std::atomic<bool> removed{false};
  /// Set when the lock came back from a thread that ended holding it: the
  /// sink is never called nor deleted again.
  std::atomic<bool> broken{false};
  Portable::RobustLock lock;
};

/// One published list of entries. `pins` counts the lines going through it;
/// a list that is not current and that no line pins may be rewritten.
struct LogSinkList::Snapshot {
  std::atomic<int> pins{0};
  Entries entries;
};

namespace {

template <class Entries>
std::uint32_t unionOfMasks(const Entries& entries) {
  std::uint32_t mask = 0;
  for (const auto& entry : entries) mask |= entry->levelMask.load(std::memory_order_relaxed);
  return mask;
}

}  // namespace

LogSinkList::LogSinkList(std::atomic<std::uint32_t>& combinedMask_) : combinedMask(combinedMask_) {
  snapshots.push_back(std::make_unique<Snapshot>());
  current.store(snapshots.back().get());
  combinedMask.store(0, std::memory_order_relaxed);
}

LogSinkList::~LogSinkList() { clear(); }

LogSinkList::Snapshot* LogSinkList::pin() {
  // The count goes up before the list is known to be current, so a writer
  // that finds it at 0 afterwards may rewrite a list that this thread then
  // sees is no longer current, and leaves alone. Lists are never freed while
  // the sink list lives, so the count is always a live object's. Every access
  // is sequentially consistent: the writer's store of `current` and its read
  // of the count, against this thread's increment and its read of `current`.
  for (;;) {
    Snapshot* snapshot = current.load();
    snapshot->pins.fetch_add(1);
    if (current.load() == snapshot) return snapshot;
    snapshot->pins.fetch_sub(1);
  }
}

void LogSinkList::unpin(Snapshot* snapshot) { snapshot->pins.fetch_sub(1); }

void LogSinkList::publish(Entries entries, Entries& released) {
  Snapshot* const old = current.load();
  Snapshot* spare = nullptr;
  for (const std::unique_ptr<Snapshot>& snapshot : snapshots) {
    if (snapshot.get() == old || snapshot->pins.load() != 0) continue;
    // No line uses this list: what it still holds can go.
    released.insert(released.end(), std::make_move_iterator(snapshot->entries.begin()),
                    std::make_move_iterator(snapshot->entries.end()));
    snapshot->entries.clear();
    if (!spare) spare = snapshot.get();
  }
  if (!spare) {
    snapshots.push_back(std::make_unique<Snapshot>());
    spare = snapshots.back().get();
  }
  const std::uint32_t mask = unionOfMasks(entries);
  spare->entries = std::move(entries);
  current.store(spare);
  combinedMask.store(mask, std::memory_order_relaxed);
}

std::shared_ptr<LogSinkList::Entry> LogSinkList::find(const LogSink* sink) const {
  for (const std::shared_ptr<Entry>& entry : current.load()->entries)
    if (entry->identity == sink) return entry;
  return nullptr;
}

void LogSinkList::add(LogSink* sink, std::uint32_t levelMask) {
  if (!sink) ORVAN_THROW(ExceptionCore, "No log sink given", "Orvan::Core::OrvanCore::addSink");
  {
    // Before the sink is taken: an installed sink must not be deleted.
    ThreadLock guard(writersMutex);
    if (find(sink)) refuseInstalledSink();
  }
  std::unique_ptr<LogSink> owned(sink);
  const auto entry = std::make_shared<Entry>(owned, levelMask);
  Entries released;
  ThreadLock guard(writersMutex);
  if (find(sink)) {
    // Another thread installed the same sink meanwhile; it stays its.
    entry->sink.release();
    refuseInstalledSink();
  }
  Entries entries = current.load()->entries;
  entries.push_back(entry);
  publish(std::move(entries), released);
}

bool LogSinkList::remove(LogSink* sink) { return sink && removeEntries(sink); }

void LogSinkList::clear() { removeEntries(nullptr); }

bool LogSinkList::removeEntries(const LogSink* only) {
  Entries removedEntries;
  Entries released;
  {
    ThreadLock guard(writersMutex);
    Entries kept;
    for (const std::shared_ptr<Entry>& entry : current.load()->entries) {
      if (only && entry->identity != only) {
        kept.push_back(entry);
        continue;
      }
      entry->removed.store(true);
      removedEntries.push_back(entry);
    }
    if (removedEntries.empty()) return false;
    publish(std::move(kept), released);
  }
  released.clear();
  if (Entries* pending = removedWhileServing) {
    // Inside a sink's write this thread holds that sink's lock: waiting for
    // the lock of the sink that goes could never end if it is the same, and
    // two sinks' locks are never held together. The line being served
    // deletes the sinks once it has been to every sink.
    pending->insert(pending->end(), removedEntries.begin(), removedEntries.end());
    return true;
  }
  // Once an entry's lock is ours, no write of it runs, and none will.
  for (const std::shared_ptr<Entry>& entry : removedEntries) entry->retire();
  return true;
}

bool LogSinkList::setLevelMask(LogSink* sink, std::uint32_t levelMask) {
  ThreadLock guard(writersMutex);
  const std::shared_ptr<Entry> entry = find(sink);
  if (!entry) return false;
  entry->levelMask.store(levelMask, std::memory_order_relaxed);
  combinedMask.store(unionOfMasks(current.load()->entries), std::memory_order_relaxed);
  return true;
}

void LogSinkList::serve(const LogRecord& record) {
  if (removedWhileServing) return;  // a line that a sink logs
  Entries removedMeanwhile;
  {
    struct Serving {
      Snapshot* snapshot = nullptr;
      explicit Serving(Entries& removed) { removedWhileServing = &removed; }
      ~Serving() {
        if (snapshot) unpin(snapshot);
        removedWhileServing = nullptr;
      }
    } serving(removedMeanwhile);
    serving.snapshot = pin();
    const std::uint32_t bit = 1u << record.level;
    for (const std::shared_ptr<Entry>& entry : serving.snapshot->entries)
      if ((entry->levelMask.load(std::memory_order_relaxed) & bit) != 0) entry->serve(record);
  }
  // No sink's lock is held any more: the sinks removed from inside the writes
  // are waited for and deleted.
  for (const std::shared_ptr<Entry>& entry : removedMeanwhile) entry->retire();
}

}  // namespace Core
}  // namespace Orvan
