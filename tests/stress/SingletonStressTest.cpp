/*
 * Races 64 threads for the same five singletons, then has the manager destroy everything, and
 * checks that each class was constructed, created and destroyed exactly once. The evidence is a
 * static census per class, which outlives the instances and is therefore cleared at the start of
 * each round. Two of the seven classes come into being only during destruction, through a chain of
 * destructors. Thread joins separate the phases, so the checks read settled counts.
 */
#include <orvan/core/Singleton.h>
#include <orvan/core/SingletonManager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "stress/StressScale.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

/// Counts of one singleton class's life.
struct Census {
  std::atomic<int> constructed{0};
  std::atomic<int> created{0};  // onCreate calls
  std::atomic<int> destroyed{0};
  void reset() {
    constructed = 0;
    created = 0;
    destroyed = 0;
  }
};

// Each `N` yields a distinct type, hence a separate singleton with its own census.
template <int N>
class Counted : public Singleton<Counted<N>> {
 public:
  static Census census;
  ~Counted() override { ++census.destroyed; }

 protected:
  void onCreate() override { ++census.created; }

 private:
  friend class Singleton<Counted<N>>;
  Counted() {
    ++census.constructed;
    // Widens the window in which other threads race the creation.
    std::this_thread::yield();
  }
};
template <int N>
Census Counted<N>::census;

/// A singleton whose destructor creates the singleton `Next` (while the
/// manager destroys everything).
template <int N, class Next>
class Chained : public Singleton<Chained<N, Next>> {
 public:
  static Census census;
  ~Chained() override {
    ++census.destroyed;
    // Only the creation matters here, so the result is dropped. If the manager ended only the
    // singletons it knew at the start, `Next` would keep `destroyed` at 0 and fail
    // `expectOneLife`.
    Singleton<Next>::getInstance();
  }

 protected:
  void onCreate() override { ++census.created; }

 private:
  friend class Singleton<Chained<N, Next>>;
  Chained() { ++census.constructed; }
};
template <int N, class Next>
Census Chained<N, Next>::census;

/// Lets every thread of a round start at once.
class StartingLine {
 public:
  // Good for one use: `count_` must equal the number of arriving threads. With fewer, the count
  // never reaches 0 and all of them wait forever; nothing sets it back, so each round builds a new
  // one.
  explicit StartingLine(int count_) : count(count_) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex);
    if (--count == 0) condition.notify_all();
    condition.wait(lock, [this] { return count == 0; });
  }

 private:
  std::mutex mutex;
  std::condition_variable condition;
  int count;
};

template <class T>
void expectOneLife(const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(T::census.constructed.load(), 1);
  EXPECT_EQ(T::census.created.load(), 1);
  EXPECT_EQ(T::census.destroyed.load(), 1);
}

template <class... T>
void resetAll() {
  (T::census.reset(), ...);
}

using A = Counted<0>;
using B = Counted<1>;
using C = Counted<2>;
using D = Counted<3>;
using Last = Counted<4>;
using Middle = Chained<5, Last>;
using First = Chained<6, Middle>;

TEST(SingletonStress, SixtyFourThreadsRaceForSeveralSingletonsAndTheManagerEndsThemAll) {
  const int rounds = Testing::scaled(50, 3);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    resetAll<A, B, C, D, Last, Middle, First>();
    constexpr int threads = 64;
    StartingLine line(threads);
    // One row of five slots per thread, so the racers write without a lock; thread 2 fills slots
    // 10 to 14. The rows are read only after the joins.
    std::vector<SingletonInterface*> seen(threads * 5, nullptr);
    std::vector<std::thread> racers;
    for (int t = 0; t < threads; ++t)
      racers.emplace_back([&, t] {
        line.arriveAndWait();
        // Each thread asks in an order of its own.
        SingletonInterface* instances[5];
        // Thread 3 asks for D, First, A, B, C. The index into `instances` follows the class, not
        // the order of asking, so the rows stay comparable.
        for (int k = 0; k < 5; ++k) switch ((t + k) % 5) {
            case 0:
              instances[0] = Singleton<A>::getInstance();
              break;
            case 1:
              instances[1] = Singleton<B>::getInstance();
              break;
            case 2:
              instances[2] = Singleton<C>::getInstance();
              break;
            case 3:
              instances[3] = Singleton<D>::getInstance();
              break;
            default:
              instances[4] = Singleton<First>::getInstance();
              break;
          }
        for (int k = 0; k < 5; ++k) seen[static_cast<std::size_t>(t * 5 + k)] = instances[k];
      });
    for (std::thread& racer : racers) racer.join();

    for (int t = 0; t < threads; ++t)
      for (int k = 0; k < 5; ++k)
        ASSERT_EQ(seen[static_cast<std::size_t>(t * 5 + k)], seen[static_cast<std::size_t>(k)])
            << "thread " << t << " got another instance";
    for (Census* census : {&A::census, &B::census, &C::census, &D::census, &First::census}) {
      EXPECT_EQ(census->constructed.load(), 1);
      EXPECT_EQ(census->created.load(), 1);
    }
    // A to D and First; Middle and Last don't exist until First's destructor runs.
    EXPECT_EQ(Singleton<SingletonManager>::getInstance()->getRegisteredCount(), 5u);

    // Ending First creates Middle, ending Middle creates Last: the manager
    // ends those too, on another thread than the racers.
    std::thread destroyer([] { Singleton<SingletonManager>::destroyInstance(); });
    destroyer.join();
    expectOneLife<A>("A");
    expectOneLife<B>("B");
    expectOneLife<C>("C");
    expectOneLife<D>("D");
    expectOneLife<First>("First");
    expectOneLife<Middle>("Middle");
    expectOneLife<Last>("Last");
  }
}

}  // namespace
