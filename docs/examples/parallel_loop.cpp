#include <orvan/Orvan.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Orvan::Core;

int main() {
  int failures = 0;
  try {
    // Every element of a vector, on this thread and the pool's workers.
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    Parallel::forEach(values.begin(), values.end(),
                      [](double& value) { value = std::sqrt(value); });
    if (values[49] != 7.0) ++failures;

    // Every index, in pieces of at least 64, with a progress object that stays
    // ours: one step per item. Index 13 fails; it is logged, the other items
    // still run, and the answer lists the failure.
    std::vector<int> squares(1000);
    auto progress = std::make_unique<ParallelProgress>(1000);
    const Parallel::Failures failed = Parallel::forEach(
        0, 1000,
        [&squares](int i) {
          if (i == 13) throw std::runtime_error("unlucky item");
          squares[static_cast<std::size_t>(i)] = i * i;
        },
        64, progress.get());
    std::printf("%d item failed: %s; progress %.2f\n", static_cast<int>(failed.total),
                failed.first.empty() ? "" : failed.first[0].message.c_str(),
                progress->getProgress());
    if (failed.total != 1 || squares[999] != 998001 || progress->getCount() != 1000) ++failures;

    // A loop inside a job, or inside another loop, is safe: the calling thread
    // can run the whole range alone when no worker is free.
    std::vector<long long> rowSums(8);
    Parallel::forEach(std::size_t{0}, rowSums.size(), [&rowSums](std::size_t row) {
      std::vector<long long> cells(1000);
      Parallel::forEach(std::size_t{0}, cells.size(), [&](std::size_t column) {
        cells[column] = static_cast<long long>(row * column);
      });
      for (long long cell : cells) rowSums[row] += cell;
    });
    if (rowSums[2] != 2 * 999 * 1000 / 2) ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
