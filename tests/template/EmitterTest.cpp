/*
 * Tests how an emitter hands reference-counted messages to its receivers, and when it notifies
 * about attaching and detaching. Recording receivers append events to a journal shared with the
 * test, which compares it with the expected order, while counted messages show how often they were
 * deleted. Received messages stay alive until the test has the receivers release them. Journals
 * are usually cleared after the setup, so that the comparison covers just the step under test.
 */
#include <orvan/diagnostics/Exception.h>
#include <orvan/template/Emitter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Orvan::Core::Emitter;

/// Counts its own deletions, so that a leak or a double delete shows.
class CountedMessage : public Emitter::IMessage {
 public:
  // The counter is held by reference and must outlive the message, because the destructor writes
  // to it. It is atomic since the last release may come from any thread.
  explicit CountedMessage(std::atomic<int>& deletions) : deletions(deletions) {}
  ~CountedMessage() override { ++deletions; }

 private:
  std::atomic<int>& deletions;
};

/// Writes every notification into a shared journal as "<name>:<event>" and
/// keeps the messages it receives, so that the test decides when they go.
class Recorder : public Emitter::IReceiver {
 public:
  Recorder(std::string name, std::vector<std::string>& journal)
      : name(std::move(name)), journal(journal) {}

  void onAttached(Emitter*) override { journal.push_back(name + ":attached"); }
  void onReceive(Emitter*, Emitter::IMessage* message) override {
    journal.push_back(name + (message ? ":message" : ":null"));
    // A null message is journaled but not kept, as there is nothing to release later.
    if (message) kept.push_back(message);
  }
  void onDetached(Emitter*) override { journal.push_back(name + ":detached"); }

  // Gives back one reference for each delivery and then forgets the pointers, so a second call
  // releases nothing. It leaves the journal alone, which lets several recorders run it on
  // different threads at once.
  void releaseAll() {
    for (Emitter::IMessage* message : kept) message->release();
    kept.clear();
  }

  std::string name;
  std::vector<std::string>& journal;
  std::vector<Emitter::IMessage*> kept;
};

/// An emitter whose own hooks write into the same journal.
class JournalEmitter : public Emitter {
 public:
  explicit JournalEmitter(std::vector<std::string>& journal) : journal(journal) {}
  void onAttach(IReceiver* receiver) override {
    // The cast assumes that the receiver is a Recorder; attaching another kind of receiver to this
    // emitter would make it invalid.
    journal.push_back("emitter:attach " + static_cast<Recorder*>(receiver)->name);
  }
  void onDetach(IReceiver* receiver) override {
    journal.push_back("emitter:detach " + static_cast<Recorder*>(receiver)->name);
  }

 private:
  std::vector<std::string>& journal;
};

TEST(Emitter, EveryReceiverGetsTheSameMessageAndTheLastReleaseDeletesIt) {
  std::vector<std::string> journal;
  Emitter emitter;
  Recorder a("a", journal), b("b", journal), c("c", journal);
  emitter.attach(&a);
  emitter.attach(&b);
  emitter.attach(&c);
  journal.clear();

  std::atomic<int> deletions{0};
  auto* message = new CountedMessage(deletions);
  emitter.emit(message);

  EXPECT_EQ(journal, (std::vector<std::string>{"a:message", "b:message", "c:message"}));
  ASSERT_EQ(a.kept, std::vector<Emitter::IMessage*>{message});
  ASSERT_EQ(b.kept, std::vector<Emitter::IMessage*>{message});
  ASSERT_EQ(c.kept, std::vector<Emitter::IMessage*>{message});
  // The count equals the number of receivers that got the message. Releasing a and c leaves one
  // reference, so the deletion has to wait for b.
  EXPECT_EQ(message->receiverCount, 3);
  a.releaseAll();
  c.releaseAll();
  EXPECT_EQ(deletions, 0);
  b.releaseAll();
  EXPECT_EQ(deletions, 1);

  // The receivers were declared after the emitter and are destroyed before it. Without these calls
  // the emitter's destructor would notify objects that no longer exist.
  emitter.detach(&a);
  emitter.detach(&b);
  emitter.detach(&c);
}

TEST(Emitter, ReceiversReleaseOnThreadsOfTheirOwnAndTheMessageGoesOnce) {
  std::vector<std::string> journal;
  Emitter emitter;
  std::vector<Recorder> receivers;
  receivers.reserve(8);
  for (int r = 0; r < 8; ++r) receivers.emplace_back("r" + std::to_string(r), journal);
  // Attaching waits until the vector is complete, because the emitter works with the addresses of
  // its elements and a reallocation would move them.
  for (Recorder& receiver : receivers) emitter.attach(&receiver);

  std::atomic<int> deletions{0};
  constexpr int messages = 200;
  for (int m = 0; m < messages; ++m) emitter.emit(new CountedMessage(deletions));
  // Each of the 8 receivers still holds all 200 messages, so 1600 releases are outstanding and
  // none of them has happened.
  EXPECT_EQ(deletions, 0);

  std::vector<std::thread> threads;
  for (Recorder& receiver : receivers) threads.emplace_back([&receiver] { receiver.releaseAll(); });
  for (std::thread& thread : threads) thread.join();
  // The threads race for the last release of each message. A lost decrement would leave the total
  // below 200, a double deletion would raise it above.
  EXPECT_EQ(deletions, messages);

  for (Recorder& receiver : receivers) emitter.detach(&receiver);
}

TEST(Emitter, UndeliveredMessagesAreDisposedOf) {
  // Each row sets up one reason why a message may reach nobody. An expected deletion count of 1
  // means that emit itself disposes of the message, since no receiver is there to do it. The null
  // row differs: the receiver is called, but there is no object to delete.
  struct Case {
    const char* name;
    bool attachReceiver;
    bool muted;
    bool nullMessage;
    std::vector<std::string> expectedJournal;
    int expectedDeletions;
  };
  const Case cases[] = {
      {"no receiver", false, false, false, {}, 1},
      {"muted", true, true, false, {}, 1},
      {"muted, no receiver", false, true, false, {}, 1},
      {"null message", true, false, true, {"a:null"}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> journal;
    Recorder a("a", journal);
    Emitter emitter;
    if (test.attachReceiver) emitter.attach(&a);
    emitter.setMuted(test.muted);
    // Removes the "a:attached" entry of the rows that attach a receiver.
    journal.clear();

    std::atomic<int> deletions{0};
    emitter.emit(test.nullMessage ? nullptr : new CountedMessage(deletions));
    EXPECT_EQ(journal, test.expectedJournal);
    EXPECT_EQ(deletions, test.expectedDeletions);
    EXPECT_TRUE(a.kept.empty());
    if (test.attachReceiver) emitter.detach(&a);
  }
}

TEST(Emitter, AttachAndDetachNotifyTheEmitterFirstThenTheReceiver) {
  std::vector<std::string> journal;
  JournalEmitter emitter(journal);
  Recorder a("a", journal), b("b", journal);
  emitter.attach(&a);
  emitter.attach(&b);
  emitter.detach(&a);
  // Within each pair the emitter's hook comes before the receiver's notification, and detaching
  // keeps the same order as attaching.
  EXPECT_EQ(journal, (std::vector<std::string>{"emitter:attach a", "a:attached", "emitter:attach b",
                                               "b:attached", "emitter:detach a", "a:detached"}));
  journal.clear();

  std::atomic<int> deletions{0};
  emitter.emit(new CountedMessage(deletions));
  // Receiver a left before the emit, so b holds the sole reference and its release deletes the
  // message.
  EXPECT_EQ(journal, std::vector<std::string>{"b:message"});
  EXPECT_TRUE(a.kept.empty());
  b.releaseAll();
  EXPECT_EQ(deletions, 1);
  emitter.detach(&b);
}

TEST(Emitter, DetachOfAReceiverThatIsNotAttachedThrowsAndChangesNothing) {
  std::vector<std::string> journal;
  JournalEmitter emitter(journal);
  Recorder a("a", journal), stranger("stranger", journal);
  emitter.attach(&a);
  journal.clear();
  try {
    emitter.detach(&stranger);
    FAIL() << "detach of a stranger returned";
  } catch (const Orvan::ExceptionCore& error) {
    EXPECT_EQ(error.getMessage(), "receiver not attached");
    EXPECT_EQ(error.getFunction(), "Orvan::Core::Emitter::detach");
  }
  // The failed detach must not have called a hook or a receiver, nor dropped the one that is
  // attached.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(emitter.getReceiverCount(), 1u);

  // The lock was released as the exception left: another thread can detach.
  std::thread other([&] { emitter.detach(&a); });
  other.join();
  EXPECT_EQ(emitter.getReceiverCount(), 0u);
}

TEST(Emitter, DetachAllAndDestructionDetachEveryReceiverInOrderOfAttachment) {
  std::vector<std::string> journal;
  Recorder a("a", journal), b("b", journal), c("c", journal);
  {
    // Here detachAll runs while the object is still a JournalEmitter, so its onDetach override
    // takes part.
    JournalEmitter emitter(journal);
    emitter.attach(&a);
    emitter.attach(&b);
    journal.clear();
    emitter.detachAll();
    EXPECT_EQ(emitter.getReceiverCount(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"emitter:detach a", "a:detached",
                                                 "emitter:detach b", "b:detached"}));
  }
  journal.clear();
  {
    // A plain emitter suffices for the destructor: once the base destructor runs, overrides of a
    // derived class are no longer called, so only the receivers could report.
    Emitter emitter;
    emitter.attach(&a);
    emitter.attach(&b);
    emitter.attach(&c);
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"a:detached", "b:detached", "c:detached"}));
}

/// Attaches a late receiver and detaches an early one while a message is
/// being delivered to it.
class Meddler : public Emitter::IReceiver {
 public:
  Meddler(Emitter::IReceiver* late, Emitter::IReceiver* next) : late(late), next(next) {}
  void onReceive(Emitter* emitter, Emitter::IMessage* message) override {
    // Calls back into the emitter from inside a delivery, on the same thread, so emit has to
    // tolerate changes to its receiver list. This works for a single message: a second one would
    // detach a receiver that is already gone, which throws.
    emitter->attach(late);
    emitter->detach(next);
    if (message) message->release();
  }

 private:
  Emitter::IReceiver* late;
  Emitter::IReceiver* next;
};

TEST(Emitter, DeliveryGoesToTheReceiversAttachedWhenTheMessageWasEmitted) {
  std::vector<std::string> journal;
  Recorder next("next", journal), late("late", journal);
  Meddler meddler(&late, &next);
  Emitter emitter;
  emitter.attach(&meddler);
  emitter.attach(&next);
  journal.clear();

  std::atomic<int> deletions{0};
  emitter.emit(new CountedMessage(deletions));
  // The message goes to the receivers that were attached when emit began: next still gets it after
  // being detached, and late, attached during the delivery, does not. The meddler has released its
  // own share, so next holds the last one.
  EXPECT_EQ(journal, (std::vector<std::string>{"late:attached", "next:detached", "next:message"}));
  EXPECT_TRUE(late.kept.empty());
  next.releaseAll();
  EXPECT_EQ(deletions, 1);
  emitter.detach(&meddler);
  emitter.detach(&late);
}

}  // namespace
