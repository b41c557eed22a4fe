#include <orvan/database/DataBase.h>

#include <orvan/thread/Parallel.h>
#include <orvan/utils/Process.h>

#include "database/DestroyRanges.h"
#include "thread/ForcedUnwind.h"
#include "thread/ParallelState.h"

#include <exception>
#include <vector>

namespace Orvan {
namespace Core {

namespace {

using EntityProvider = IndexProvider<Entity*, 0>;

/// Ends the entities of one range of indices during a clear. Reads the table
/// without its lock: nothing else uses the database while it is cleared.
class EntityDestroyer : public Parallel::CallBack {
 public:
  EntityDestroyer(const EntityProvider* table, IndexRange indices)
      : provider(table), range(indices) {}

  void call() override {
    // An entity that throws must not keep the rest of the range alive: the
    // table is freed after the clear and they could never be reached again.
    // The first exception is passed on once the range is done, so that the job
    // reports it.
    std::exception_ptr failure;
    provider->getHash().visit(range.from, range.to, [&failure](std::int32_t, Entity* entity) {
      try {
        entity->destroyEntity(0);
      } catch (...) {
        ORVAN_RETHROW_FORCED_UNWIND();
        if (!failure) failure = std::current_exception();
      }
    });
    if (failure) std::rethrow_exception(failure);
  }

 private:
  const EntityProvider* provider;
  IndexRange range;
};

}  // namespace

DataBase::DataBase() {}

DataBase::~DataBase() { clear(); }

void DataBase::clear() {
  const std::vector<IndexRange> ranges =
      destroyRanges(provider.getLastIndex(), Portable::getCPUCoreCount());
  // An empty database reaches no job pool: cleared while the core module is
  // destroyed, it must not make the pool (and so the core module) again.
  if (!ranges.empty()) {
    Parallel parallel;
    // Every entity must end, also when the clear runs inside a job whose
    // round is cancelled.
    Parallel::Internals::makeUncancellable(parallel);
    for (const IndexRange& range : ranges) parallel.add(new EntityDestroyer(&provider, range));
  }  // waits for every destroyer
  provider.reset();
}

}  // namespace Core
}  // namespace Orvan
