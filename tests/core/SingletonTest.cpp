/*
 * These tests drive the singleton base class and its manager through getInstance and
 * destroyInstance. The small singleton classes below report constructions, onCreate calls and
 * destructions to one shared journal, or throw at a chosen point. The fixture empties that journal
 * before each test and destroys the manager afterwards, which takes the remaining singletons with
 * it, so no instance carries over into the next test.
 */
#include <orvan/core/Singleton.h>
#include <orvan/core/SingletonManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Both are defined in SingletonTwin.cpp, so they are declared outside the unnamed namespace;
// inside it they would name different functions and fail to link.
int otherTwinSide();
void destroyOtherTwin();

namespace {

using namespace Orvan::Core;

/// What the test singletons did, in order.
struct Journal {
  // The counters are atomic because several threads may race into getInstance, and a second
  // construction must not be lost from the count. The vector has no such protection, so
  // destructions must stay on one thread.
  std::atomic<int> constructed{0};
  std::atomic<int> created{0};
  std::vector<const void*> destroyed;

  void reset() {
    constructed = 0;
    created = 0;
    destroyed.clear();
  }
};

Journal& journal() {
  static Journal j;
  return j;
}

// Each N makes a separate class with its own instance, while all of them write to the same
// journal.
template <int N>
class Counted : public Singleton<Counted<N>> {
 public:
  // Only the address is kept, for comparison with pointers taken earlier; the object is gone once
  // this returns and must not be reached through it.
  ~Counted() override { journal().destroyed.push_back(this); }

 protected:
  void onCreate() override { ++journal().created; }

 private:
  friend class Singleton<Counted<N>>;
  Counted() { ++journal().constructed; }
};

/// Creates another singleton while it is being destroyed.
class Spawner : public Singleton<Spawner> {
 protected:
  void onDestroy() override { Counted<9>::getInstance(); }

 private:
  friend class Singleton<Spawner>;
  Spawner() = default;
};

class Refused : public Singleton<Refused> {
 private:
  friend class Singleton<Refused>;
  Refused() { throw std::runtime_error("no"); }
};

class Unannounced : public Singleton<Unannounced> {
 protected:
  // Throws once the object is fully constructed, unlike Refused, whose constructor never finishes.
  void onCreate() override { throw std::runtime_error("onCreate"); }

 private:
  friend class Singleton<Unannounced>;
  Unannounced() = default;
};

/// Same name as the class of SingletonTwin.cpp, also in an unnamed namespace.
class Twin : public Singleton<Twin> {
 public:
  int side = 1;

 private:
  friend class Singleton<Twin>;
  Twin() = default;
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().reset(); }
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }
  static SingletonManager* manager() { return Singleton<SingletonManager>::getInstance(); }
};

TEST_F(SingletonTest, ConcurrentFirstCallsBuildOneObject) {
  std::mutex mutex;
  std::condition_variable ready;
  // Guarded by the mutex. A thread that starts waiting after notify_all sees true and passes at
  // once, so no wake-up is missed.
  bool go = false;
  std::vector<Counted<1>*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return go; });
      }
      // Each thread writes its own element, and the vector is read only after the joins, so no
      // lock is needed.
      seen[i] = Counted<1>::getInstance();
    });
  {
    std::lock_guard<std::mutex> lock(mutex);
    go = true;
  }
  ready.notify_all();
  for (auto& thread : threads) thread.join();
  for (Counted<1>* object : seen) EXPECT_EQ(object, seen[0]);
  EXPECT_EQ(journal().constructed, 1);
  EXPECT_EQ(journal().created, 1);
}

// The test program instantiates Singleton<Counted<1>> and Singleton<SingletonManager>
// itself, while the registration runs inside the library: against the shared
// library this shows that both sides reach one manager.
TEST_F(SingletonTest, FirstSingletonCreatesTheManagerWhichNeverListsItself) {
  // Removes any existing manager, so the next getInstance has to create one in order to register
  // its object.
  Singleton<SingletonManager>::destroyInstance();
  Counted<1>* object = Counted<1>::getInstance();
  EXPECT_TRUE(manager()->isRegistered(object));
  EXPECT_FALSE(manager()->isRegistered(manager()));
  SingletonManager::registerSingleton(manager());
  EXPECT_FALSE(manager()->isRegistered(manager()));
  EXPECT_EQ(manager()->getRegisteredCount(), 1u);
}

TEST_F(SingletonTest, DestroyInstanceUnregistersAndTheNextCallBuildsAnew) {
  Counted<1>* first = Counted<1>::getInstance();
  Counted<1>::destroyInstance();
  EXPECT_FALSE(manager()->isRegistered(first));
  EXPECT_EQ(journal().destroyed, std::vector<const void*>{first});
  Counted<1>::destroyInstance();  // no instance: nothing happens
  EXPECT_EQ(journal().destroyed.size(), 1u);
  Counted<1>* second = Counted<1>::getInstance();
  EXPECT_TRUE(manager()->isRegistered(second));
  EXPECT_EQ(journal().constructed, 2);
  EXPECT_EQ(journal().created, 2);
}

TEST_F(SingletonTest, DestroyingTheManagerDestroysEverySingletonLowestAddressFirst) {
  std::vector<const void*> live = {Counted<1>::getInstance(), Counted<2>::getInstance(),
                                   Counted<3>::getInstance(), Counted<4>::getInstance()};
  Singleton<SingletonManager>::destroyInstance();
  // Creation order need not follow address order, so the expected list is sorted before the
  // comparison.
  std::sort(live.begin(), live.end());
  EXPECT_EQ(journal().destroyed, live);
  // The four singletons brought the count to 4; from zero, a fresh build shows as exactly 1.
  journal().constructed = 0;
  Counted<1>::getInstance();  // the class was left without an instance
  EXPECT_EQ(journal().constructed, 1);
}

TEST_F(SingletonTest, SingletonCreatedWhileTheManagerIsDestroyedGoesToo) {
  Spawner::getInstance();
  Singleton<SingletonManager>::destroyInstance();
  ASSERT_EQ(journal().constructed, 1);  // Counted<9>, built by Spawner's onDestroy
  // Spawner writes nothing to the journal, so the single entry is Counted<9>.
  EXPECT_EQ(journal().destroyed.size(), 1u);
  journal().constructed = 0;
  Counted<9>::getInstance();
  EXPECT_EQ(journal().constructed, 1);
}

TEST_F(SingletonTest, ConstructorThatThrowsLeavesNoInstance) {
  EXPECT_THROW(Refused::getInstance(), std::runtime_error);
  EXPECT_THROW(Refused::getInstance(), std::runtime_error);  // tried again, not half-made
  EXPECT_EQ(manager()->getRegisteredCount(), 0u);
}

TEST_F(SingletonTest, OnCreateThatThrowsKeepsTheRegisteredInstance) {
  EXPECT_THROW(Unannounced::getInstance(), std::runtime_error);
  // Another onCreate call would throw here and fail the test.
  Unannounced* object = Unannounced::getInstance();  // stored: no second onCreate
  EXPECT_TRUE(manager()->isRegistered(object));
}

// Were the instance shared between the two classes, both sides would read the same value instead
// of 1 and 2.
TEST_F(SingletonTest, SameNamedClassesOfUnnamedNamespacesKeepTheirOwnInstances) {
  EXPECT_EQ(Twin::getInstance()->side, 1);
  EXPECT_EQ(otherTwinSide(), 2);
  destroyOtherTwin();
}

}  // namespace
