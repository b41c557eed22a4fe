#include <orvan/Orvan.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Orvan::Core;

/// Sums a range of numbers; a range longer than 1000 is split into ranges
/// that run in parallel again, with a progress object that counts as a share
/// of this job's own step.
struct Sum : Parallel::CallBack {
  Sum(int start, int length, std::atomic<long long>& sum)
      : first(start), count(length), total(sum) {}
  void call() override {
    if (count > 1000) {
      Parallel parts;
      parts.setProgress(new ParallelProgress(count / 1000));
      parts.setProgressEnabled(true);
      for (int i = first; i < first + count; i += 1000) parts.add(new Sum(i, 1000, total));
      return;  // `parts` waits for its jobs as it goes
    }
    long long sum = 0;
    for (int i = first; i < first + count; ++i) sum += i;
    total += sum;
  }
  int first, count;
  std::atomic<long long>& total;
};

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    std::vector<PropertyDescriptor> settings;  // ThreadCount: set it, then apply it
    core->getProperties(settings);
    for (const PropertyDescriptor& p : settings)
      if (p.name == "ThreadCount") p.tool->fromString(p.value, "3");
    core->onPropertyChanged("ThreadCount");
    if (Parallel::Pool::instance()->getSize() != 3) ++failures;
    core->setThreadCount(4);  // the same in one call: writes the property, then applies it
    if (Parallel::Pool::instance()->getSize() != 4) ++failures;

    std::atomic<long long> total{0};
    double finished = 0;
    {
      Parallel chunks;
      auto* overall = new ParallelProgress(10);  // owned by `chunks`
      chunks.setProgress(overall);
      chunks.setProgressEnabled(true);
      ProgressManager::getInstance()->setRoot(overall);  // drawn on the console
      for (int first = 0; first < 200000; first += 20000) chunks.add(new Sum(first, 20000, total));
      chunks.wait();
      finished = overall->getProgress();
    }  // the bar is cleared when `overall` goes
    std::printf("sum %lld, progress %.2f\n", total.load(), finished);
    if (total != 200000LL * 199999 / 2 || finished != 1.0) ++failures;

    // [failures]
    std::atomic<long long> small{0};
    Parallel checks;
    checks
        .add([] { throw std::runtime_error("bad input"); })  // a lambda
        .add(std::make_unique<Sum>(1, 10, small))            // a callback in a unique_ptr
        .add([&small] { small += 100; });
    checks.wait();  // closes the round: getFailures lists what failed in it
    const Parallel::Failures failed = checks.getFailures();
    for (const Parallel::Failure& failure : failed.first)
      std::printf("a job failed on thread \"%s\": %s\n", failure.thread.c_str(),
                  failure.message.c_str());
    if (failed.total != 1 || failed.first.size() != 1 || failed.first[0].message != "bad input" ||
        small != 155)
      ++failures;
    // [/failures]
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
