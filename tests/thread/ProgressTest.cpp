#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressManager.h>

#include <orvan/thread/Parallel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::job;

class ProgressTest : public Testing::ParallelFixture {
 protected:
  static ProgressManager* manager() { return ProgressManager::getInstance(); }
};

/// A progress object that answers a fraction given by the test.
class FixedProgress : public ParallelProgress {
 public:
  FixedProgress() : ParallelProgress(1) {}
  double getProgress() const override { return fraction; }
  double fraction = 0.0;
};

TEST_F(ProgressTest, UpdateTurnsTheRootsFractionIntoAWholePercentage) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double fraction;
    int percent;
  } cases[] = {
      {0.0, 0},
      {0.5, 50},
      {0.999, 99},
      {1.0, 100},
      {1.5, 150},
      {1.7, 170},
      {-0.005, 0},  // -0.5 truncates towards zero
      {-0.01, -1},
      {-0.5, -50},
      {-1.0, -100},
      {21474836.47, 2147483647},  // the largest product that fits
      {21474836.48, 2147483647},
      {-21474836.48, -2147483647 - 1},
      {-21474836.49, -2147483647 - 1},
      {1e300, 2147483647},
      {-1e300, -2147483647 - 1},
      {infinity, -1},
      {-infinity, -1},
      {std::numeric_limits<double>::quiet_NaN(), -1},
  };
  FixedProgress root;
  manager()->setRoot(&root);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.fraction);
    root.fraction = 0.25;  // a different percentage before each row
    manager()->update();
    root.fraction = row.fraction;
    manager()->update();
    EXPECT_EQ(manager()->getLastPercent(), row.percent);
    EXPECT_EQ(console.received().back(), row.percent);
  }
  manager()->setRoot(nullptr);
}

TEST_F(ProgressTest, TheConsoleHearsOnlyOfChangedPercentages) {
  // Without a root: 0 once, then nothing.
  for (int i = 0; i < 3; ++i) manager()->update();
  EXPECT_EQ(console.received(), std::vector<int>{0});

  auto* progress = new ParallelProgress(200);
  manager()->setRoot(progress);
  for (int i = 0; i < 200; ++i) progress->step(1);
  std::vector<int> expected = {0};
  for (int percent = 1; percent <= 100; ++percent) expected.push_back(percent);
  EXPECT_EQ(console.received(), expected);

  // Clearing the root clears the bar, and the next update is heard again.
  manager()->setRoot(nullptr);
  EXPECT_EQ(console.received().back(), -1);
  EXPECT_EQ(manager()->getLastPercent(), -1);
  manager()->update();
  EXPECT_EQ(console.received().back(), 0);
  delete progress;
}

TEST_F(ProgressTest, StepCountsTowardsTheTotal) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  const struct {
    std::int32_t total;
    std::vector<std::int32_t> steps;
    std::int32_t count;
    double fraction;
  } cases[] = {
      {4, {}, 0, 0.0},
      {4, {1}, 1, 0.25},
      {4, {1, 2}, 3, 0.75},
      {4, {3, 3}, 6, 1.0},  // more steps than expected: complete, no more
      {0, {}, 0, 1.0},      // work of no steps is complete
      {-3, {}, 0, 0.0},
      {-3, {1}, -3, 1.0},
      {-3, {5, 2}, -3, 1.0},
      // A loop over more than 2^31 items steps past what 32 bits hold: the
      // count neither wraps nor forgets what went beyond the answer's range.
      {most, {most, 1000}, most, 1.0},
      {most, {1 << 30, 1 << 30, 1 << 30}, most, 1.0},
      {1000, {most, most, least, least, 500}, 498, 0.498},  // 2^32 up, 2^32 down
      {4, {least, least, 1}, least, 0.0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << "total " << row.total << ", steps " << row.steps.size());
    ParallelProgress progress(row.total);
    for (const std::int32_t steps : row.steps) progress.step(steps);
    EXPECT_EQ(progress.getCount(), row.count);
    EXPECT_DOUBLE_EQ(progress.getProgress(), row.fraction);
  }
}

TEST_F(ProgressTest, TheBarEndsFullAfterMoreStepsThan32BitsHold) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  ParallelProgress root(most);
  manager()->setRoot(&root);
  root.step(most);
  root.step(1000);
  EXPECT_EQ(manager()->getLastPercent(), 100);
  EXPECT_EQ(console.received().back(), 100);
  manager()->setRoot(nullptr);
}

TEST_F(ProgressTest, AnInactiveObjectIgnoresStepsAndDoesNotUpdate) {
  ParallelProgress progress(4);
  progress.setActive(false);
  progress.step(2);
  EXPECT_EQ(progress.getCount(), 0);
  EXPECT_TRUE(console.received().empty());  // a first update would have told 0
  progress.setActive(true);
  progress.step(2);
  EXPECT_EQ(progress.getCount(), 2);
  EXPECT_EQ(console.received(), std::vector<int>{0});
}

TEST_F(ProgressTest, DestroyingTheRootClearsIt) {
  auto* progress = new ParallelProgress(2);
  manager()->setRoot(progress);
  progress->step(1);
  delete progress;
  EXPECT_EQ(manager()->getRoot(), nullptr);
  EXPECT_EQ(console.received(), (std::vector<int>{50, -1}));
  // An object that is no longer the root leaves the bar alone.
  auto* former = new ParallelProgress(2);
  manager()->setRoot(former);
  FixedProgress other;
  manager()->setRoot(&other);
  delete former;
  EXPECT_EQ(manager()->getRoot(), &other);
  EXPECT_EQ(console.received().back(), -1);
  EXPECT_EQ(console.received().size(), 2u);
  manager()->setRoot(nullptr);
}

TEST_F(ProgressTest, ANestedObjectsShareStaysWithItsParentUntilTheNextStep) {
  pool()->setSize(0);
  auto* parent = new ParallelProgress(4);
  manager()->setRoot(parent);
  parent->step(1);
  double attached = 0.0, detached = 0.0;
  int percentAttached = 0;
  {
    Parallel parallel;
    parallel.setProgress(parent);
    parallel.setProgressEnabled(true);
    parallel.add(job([&] {
      ParallelProgress partial(25);
      auto* finished = new ParallelProgress(25);
      partial.step(8);
      finished->step(25);
      // 1 + 8/25 + 1 of 4 steps: a sum whose floating-point rounding depends
      // on the order of its terms.
      attached = parent->getProgress();
      percentAttached = manager()->getLastPercent();
      delete finished;
      detached = parent->getProgress();
    }));
    parallel.wait();
    EXPECT_EQ(detached, attached);
    // The job's step replaced the finished object's share: 2 + 8/25 of 4.
    EXPECT_GE(parent->getProgress(), attached);
    EXPECT_GE(manager()->getLastPercent(), percentAttached);
    EXPECT_NEAR(parent->getProgress(), 0.58, 1e-6);
  }
}

TEST_F(ProgressTest, NestedParallelWorkMovesOneBarFromZeroToHundred) {
  pool()->setSize(4);
  constexpr int outerJobs = 4;
  constexpr int innerJobs = 25;
  {
    Parallel outer;
    auto* progress = new ParallelProgress(outerJobs);
    outer.setProgress(progress);
    outer.setProgressEnabled(true);
    manager()->setRoot(progress);
    for (int i = 0; i < outerJobs; ++i)
      outer.add(job([&] {
        Parallel inner;
        // Made inside the job: a share of the job's step of the outer progress.
        auto* nested = new ParallelProgress(innerJobs);
        EXPECT_EQ(nested->getParent(), progress);
        inner.setProgress(nested);
        inner.setProgressEnabled(true);
        for (int j = 0; j < innerJobs; ++j) inner.add(job([] {}));
      }));
  }  // the root goes with the outer Parallel
  const std::vector<int> percents = console.received();
  ASSERT_GE(percents.size(), 2u);
  EXPECT_EQ(percents.back(), -1) << "the bar was not cleared";
  EXPECT_EQ(percents[percents.size() - 2], 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end() - 1))
      << "the bar moved back: " << testing::PrintToString(percents);
  // The nested steps show between the outer ones.
  const std::set<int> distinct(percents.begin(), percents.end() - 1);
  EXPECT_TRUE(std::any_of(distinct.begin(), distinct.end(), [](int p) { return p % 25 != 0; }));
  EXPECT_EQ(manager()->getRoot(), nullptr);
}

}  // namespace
