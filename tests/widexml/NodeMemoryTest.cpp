// Nodes and attributes come from per-thread pools. These tests check what a
// host relies on: memory stays bounded over rounds of parsing and destroying,
// also when documents are destroyed on other threads or outlive the thread
// that parsed them, and objects of any size, derived classes included, keep
// their contents and alignment.
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "widexml/NodeAllocator.h"

namespace {

using rq::detail::nodeMemoryHeld;

constexpr int rounds = 60;

/// A document of some ten thousand nodes and attributes.
std::wstring manyNodes() {
  std::wstring text = L"<root>";
  for (int i = 0; i < 2000; ++i)
    text += L"<item id=\"" + std::to_wstring(i) +
            L"\" kind=\"standard\"><t>some text</t><!-- c --></item>";
  return text + L"</root>";
}

std::unique_ptr<rq::Document> parseManyNodes() {
  rq::Parser parser;
  parser.setText(manyNodes());
  auto document = parser.parse();
  EXPECT_NE(document->findElement(L"root"), nullptr);
  return document;
}

/// The memory that pools hold beyond what they held before the test, and a
/// bound for rounds that reuse what the first one took: twice as much, so
/// that a little slack in reuse passes while memory that grows round by round
/// does not.
struct HeldMemory {
  std::size_t before = nodeMemoryHeld();
  std::size_t firstRound = 0;

  std::size_t now() const {
    const std::size_t held = nodeMemoryHeld();
    return held > before ? held - before : 0;
  }
  void firstRoundDone() { firstRound = now(); }
  std::size_t bound() const { return 2 * firstRound; }
};

TEST(WideXmlNodeMemory, RoundsOnOneThreadReuseTheFirstRoundsMemory) {
  HeldMemory held;
  std::thread([&] {
    parseManyNodes().reset();
    held.firstRoundDone();
    for (int round = 1; round < rounds; ++round) {
      parseManyNodes().reset();
      ASSERT_LE(held.now(), held.firstRound) << "after round " << round;
    }
  }).join();
  EXPECT_GT(held.firstRound, 0u);
}

TEST(WideXmlNodeMemory, DocumentsDestroyedOnAnotherThreadGiveTheirMemoryBack) {
  HeldMemory held;
  std::thread([&] {
    for (int round = 0; round < rounds; ++round) {
      std::unique_ptr<rq::Document> document = parseManyNodes();
      std::thread([&document] { document.reset(); }).join();
      if (round == 0) held.firstRoundDone();
      ASSERT_LE(held.now(), held.bound()) << "after round " << round;
    }
  }).join();
}

TEST(WideXmlNodeMemory, DocumentsOutlivingTheirThreadGiveTheirMemoryBack) {
  // Each round parses on a thread that ends before the document is
  // destroyed; the next round's thread takes over what the last one left.
  HeldMemory held;
  for (int round = 0; round < rounds; ++round) {
    std::unique_ptr<rq::Document> document;
    std::thread([&document] { document = parseManyNodes(); }).join();
    document.reset();
    if (round == 0) held.firstRoundDone();
    ASSERT_LE(held.now(), held.bound()) << "after round " << round;
  }
}

TEST(WideXmlNodeMemory, EndedThreadsKeepNoChunkOnceTheirDocumentsAreGone) {
  // Documents parsed on threads that have all ended, 32 at once and 64 one
  // after the other, are destroyed here: no other thread takes the pools over,
  // and nothing of them may stay held.
  const std::size_t before = nodeMemoryHeld();
  std::vector<std::unique_ptr<rq::Document>> documents(32);
  {
    std::vector<std::thread> parsers;
    for (std::unique_ptr<rq::Document>& document : documents)
      parsers.emplace_back([&document] { document = parseManyNodes(); });
    for (std::thread& parser : parsers) parser.join();
  }
  for (int i = 0; i < 64; ++i) {
    std::unique_ptr<rq::Document> document;
    std::thread([&document] { document = parseManyNodes(); }).join();
    documents.push_back(std::move(document));
  }
  EXPECT_GT(nodeMemoryHeld(), before);
  documents.clear();
  EXPECT_EQ(nodeMemoryHeld(), before);
}

TEST(WideXmlNodeMemory, AThreadThatEndsWhileItsDocumentIsDestroyedKeepsNothing) {
  // The parsing thread ends while another thread frees its blocks: every
  // block comes back, whichever of the two is last.
  const std::size_t before = nodeMemoryHeld();
  for (int round = 0; round < 16; ++round) {
    std::thread destroyer;
    std::thread([&destroyer] {
      std::unique_ptr<rq::Document> document = parseManyNodes();
      destroyer = std::thread([document = std::move(document)]() mutable { document.reset(); });
    }).join();
    destroyer.join();
  }
  EXPECT_EQ(nodeMemoryHeld(), before);
}

TEST(WideXmlNodeMemory, ConcurrentFreesOnOtherThreadsWhileTheOwnerAllocates) {
  // One thread parses documents one after the other and hands each to a new
  // thread that destroys it, while the next ones are being parsed.
  constexpr int documents = 24;
  HeldMemory held;
  std::thread([&] {
    std::vector<std::thread> destroyers;
    for (int i = 0; i < documents; ++i) {
      std::shared_ptr<rq::Document> document = parseManyNodes();
      destroyers.emplace_back([document = std::move(document)]() mutable { document.reset(); });
    }
    for (std::thread& destroyer : destroyers) destroyer.join();
    // Every block is back: one more document needs no new chunk.
    const std::size_t afterAll = held.now();
    parseManyNodes().reset();
    EXPECT_LE(held.now(), afterAll);
  }).join();
}

/// A text node with `Size` bytes of its own after the base, filled with a
/// pattern that tells whether another object was placed over it.
template <std::size_t Size>
struct PaddedText : rq::XMLText {
  explicit PaddedText(unsigned char seed) : rq::XMLText(L"padded") {
    for (std::size_t i = 0; i < Size; ++i) pad[i] = static_cast<unsigned char>(seed + i);
  }
  bool intact(unsigned char seed) const {
    for (std::size_t i = 0; i < Size; ++i)
      if (pad[i] != static_cast<unsigned char>(seed + i)) return false;
    return text == L"padded";
  }
  unsigned char pad[Size];
};

template <std::size_t Size>
void checkManyOfSize() {
  std::vector<std::unique_ptr<rq::XMLNode>> nodes;
  for (int i = 0; i < 3000; ++i) {
    nodes.push_back(std::make_unique<PaddedText<Size>>(static_cast<unsigned char>(i)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(nodes.back().get()) % alignof(std::max_align_t), 0u);
  }
  // Every other one goes, and new ones fill the gaps.
  for (std::size_t i = 0; i < nodes.size(); i += 2)
    nodes[i] = std::make_unique<PaddedText<Size>>(static_cast<unsigned char>(i + 7));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto seed = static_cast<unsigned char>(i % 2 == 0 ? i + 7 : i);
    ASSERT_TRUE(static_cast<const PaddedText<Size>&>(*nodes[i]).intact(seed))
        << Size << " bytes, node " << i;
  }
}

TEST(WideXmlNodeMemory, ObjectsOfEverySizeKeepTheirContents) {
  // Sizes within the pooled classes, at the largest of them and beyond.
  checkManyOfSize<1>();
  checkManyOfSize<40>();
  checkManyOfSize<200>();
  checkManyOfSize<5000>();
  checkManyOfSize<70000>();
}

TEST(WideXmlNodeMemory, NothrowAndPlacementFormsWork) {
  std::unique_ptr<rq::XMLText> text(new (std::nothrow) rq::XMLText(L"nothrow"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, L"nothrow");

  alignas(rq::Attribute) unsigned char storage[sizeof(rq::Attribute)];
  auto* attribute = new (storage) rq::Attribute(L"name", L"value");
  EXPECT_EQ(attribute->value, L"value");
  attribute->~Attribute();
}

}  // namespace
