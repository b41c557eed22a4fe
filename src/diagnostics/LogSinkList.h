// The sinks installed in a core module, and the serving of a line to them.
//
// Serving takes no lock but each sink's own: a line pins the current list of
// sinks with one atomic count and goes through it, taking each sink's lock
// only around that sink's `write`. Adding, removing and changing masks build
// a new list under the writers' lock and publish it; a list that lines still
// pin is kept until they let go, then reused. So no line waits for a writer,
// and a writer never holds its lock while a sink runs. Each sink's lock is a
// robust one: a thread that the system ends inside a `write` leaves the sink
// unusable, never the lines of other threads waiting for ever.
#pragma once

#include <orvan/diagnostics/LogSink.h>
#include <orvan/thread/Mutex.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvan {
namespace Core {

class LogSinkList {
 public:
  /// `combinedMask` is kept at the union of the installed sinks' masks.
  explicit LogSinkList(std::atomic<std::uint32_t>& combinedMask);
  /// Deletes the sinks still installed; no line may be served meanwhile.
  ~LogSinkList();
  LogSinkList(const LogSinkList&) = delete;
  LogSinkList& operator=(const LogSinkList&) = delete;

  /// OrvanCore::addSink.
  void add(LogSink* sink, std::uint32_t levelMask);
  /// OrvanCore::removeSink.
  bool remove(LogSink* sink);
  /// OrvanCore::setSinkLevelMask.
  bool setLevelMask(LogSink* sink, std::uint32_t levelMask);
  /// Removes every sink, as `remove` does for each.
  void clear();

  /// Hands `record` to every sink whose mask has its level, in the order they
  /// were added, unless the calling thread is inside a sink's `write` (a line
  /// that a sink logs). Never throws, except the unwinding that ends a thread.
  void serve(const LogRecord& record);

 private:
  struct Entry;
  struct Snapshot;
  using Entries = std::vector<std::shared_ptr<Entry>>;

  /// The current list, counted as in use by the calling thread until `unpin`.
  Snapshot* pin();
  static void unpin(Snapshot* snapshot);
  /// Makes `entries` the current list and sets the combined mask; gives back
  /// in `released` the entries that no list holds any more, to be let go once
  /// the writers' lock is released. Needs the writers' lock.
  void publish(Entries entries, Entries& released);
  /// The current list's entry of `sink`, or null. Needs the writers' lock.
  std::shared_ptr<Entry> find(const LogSink* sink) const;
  /// Removes the entry of `only`, or every entry when it is null; false when
  /// there was none.
  bool removeEntries(const LogSink* only);

  /// While the calling thread serves a line to the sinks, the entries that
  /// sinks removed from inside their writes meanwhile, whose sinks are
  /// deleted once the line has been to every sink and no sink's lock is held;
  /// null otherwise, and a line that a sink logs is then not served. A
  /// pointer, trivially destructible: it stays usable while the thread's exit
  /// handlers log.
  static thread_local Entries* removedWhileServing;

  std::atomic<std::uint32_t>& combinedMask;
  /// Held by add, remove, setLevelMask and clear, never while a sink runs.
  Mutex writersMutex;
  /// Every list made so far, for reuse; guarded by writersMutex.
  std::vector<std::unique_ptr<Snapshot>> snapshots;
  /// The list that lines go through; never null. Written under writersMutex.
  std::atomic<Snapshot*> current;
};

}  // namespace Core
}  // namespace Orvan
