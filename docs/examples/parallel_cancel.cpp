// Cancelling parallel work: a Cancel button for a long computation with a
// progress bar. The jobs that have not started are skipped, the running ones
// look now and then whether their round was cancelled, and the loop inside a
// job hands out no more items.
#include <orvan/Orvan.h>

#include <atomic>
#include <cstdio>

using namespace Orvan::Core;

int main() {
  int failures = 0;
  try {
    Singleton<OrvanCore>::getInstance()->setThreadCount(2);
    std::atomic<long long> cellsDone{0};
    std::atomic<int> tilesStarted{0};
    {
      Parallel tiles;
      tiles.setAutoDelete(true);
      auto* progress = new ParallelProgress(400);  // one step per tile, owned by `tiles`
      tiles.setProgress(progress);
      tiles.setProgressEnabled(true);
      ProgressManager::getInstance()->setRoot(progress);
      for (int tile = 0; tile < 400; ++tile)
        tiles.add([&cellsDone, &tilesStarted, &tiles] {
          if (++tilesStarted == 40) tiles.cancel();  // the user pressed Cancel
          // A long job: a loop over its cells, which stops handing out cells
          // once the round is cancelled.
          const Parallel::Failures cells =
              Parallel::forEach(0, 10000, [&cellsDone](int) { ++cellsDone; });
          if (cells.ran < 10000 && !Parallel::isCurrentJobCancelled()) std::puts("unexpected");
        });
      tiles.wait();  // the round ends here; the bar is cleared
      std::printf("%d tiles started, %zu skipped, %lld cells done\n", tilesStarted.load(),
                  tiles.getSkipped(), cellsDone.load());
      if (!tiles.isCancelled() || tiles.getSkipped() == 0 ||
          tiles.getSkipped() + static_cast<std::size_t>(tilesStarted.load()) != 400)
        ++failures;
      // The next add starts a round that runs.
      std::atomic<int> again{0};
      tiles.add([&again] { ++again; });
      tiles.wait();
      if (tiles.isCancelled() || again != 1) ++failures;
    }
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
