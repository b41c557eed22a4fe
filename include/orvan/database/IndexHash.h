/// @file
/// A sparse table from positive 32-bit indices to values.
///
/// The table has four levels of blocks of 256 slots. An index is split into its
/// four bytes, most significant first: the first byte picks a slot of the root
/// block, which points to a second-level block, and so on down to a leaf block,
/// whose slot holds the value. A null block at any level stands for a whole
/// range of empty slots, so a table of indices 1 to n costs about n slots
/// whatever the order of filling. Blocks are created on the first store in
/// their range and kept until the table is freed; the values are not owned.
///
/// `Space` tells apart tables (and index providers) that hold the same type in
/// different index spaces; the entity database uses IndexHash<Entity*, 0>.
///
/// Threads: set, get and remove take the table's lock. peek, visit and
/// freeTable take none; they are for a caller that knows nothing else uses the
/// table, such as the database while it is being cleared.
#pragma once

#include <orvan/Export.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>
#include <orvan/thread/ThreadSafe.h>

#include <cstdint>

namespace Orvan {
namespace Core {

// A header-only template: each module that uses it instantiates it, so it
// carries no export mark (a DLL import mark would refuse users' own types).
/// The sparse table from positive indices to values of type T, in index space
/// `Space`.
template <typename T, int Space>
class IndexHash : public ThreadSafe {
 public:
  /// Slots per block.
  static constexpr int blockSize = 256;

  /// An empty table: no block yet.
  IndexHash() : table(nullptr) {}
  /// Frees every block; the values are left alone.
  ~IndexHash() override { freeTable(); }

  /// Stores `value` under `index`, creating the blocks of its path, and
  /// returns the value that was there (T() when the slot was empty). Throws
  /// ExceptionCore "invalid index %d" for an index below 1.
  T set(std::int32_t index, T value) {
    if (index < 1)
      ORVAN_THROW(ExceptionCore, "invalid index %d", "Orvan::Core::IndexHash::set", index);
    ThreadLock guard(mutex);
    const std::uint32_t key = static_cast<std::uint32_t>(index);
    if (!table) table = new Root();
    Level2*& second = table->slots[key >> 24];
    if (!second) second = new Level2();
    Level3*& third = second->slots[(key >> 16) & 0xFF];
    if (!third) third = new Level3();
    Leaf*& leaf = third->slots[(key >> 8) & 0xFF];
    if (!leaf) leaf = new Leaf();
    T& slot = leaf->slots[key & 0xFF];
    T previous = slot;
    slot = value;
    return previous;
  }

  /// The value under `index`; T() when there is none or the index is below 1.
  T get(std::int32_t index) const {
    ThreadLock guard(mutex);
    return peek(index);
  }

  /// Empties the slot of `index` and returns what it held (T() if nothing).
  /// The blocks stay until the table is freed.
  T remove(std::int32_t index) {
    ThreadLock guard(mutex);
    T* slot = find(index);
    if (!slot) return T();
    T previous = *slot;
    *slot = T();
    return previous;
  }

  /// As get, without the lock.
  T peek(std::int32_t index) const {
    const T* slot = find(index);
    return slot ? *slot : T();
  }

  /// Calls visit(index, value) for each index from `from` to `to` inclusive
  /// whose slot holds a value other than T(), in ascending order, without the
  /// lock. A missing block skips its whole range at once, and a leaf is walked
  /// slot by slot instead of following the path of every index. Indices below 1
  /// are skipped; an empty range (to < from) visits nothing.
  template <typename Visit>
  void visit(std::int32_t from, std::int32_t to, Visit visit) const {
    if (!table || to < 1 || to < from) return;
    // 64-bit keys: the walk may step past the top of the 32-bit index space.
    std::uint64_t key = static_cast<std::uint64_t>(from < 1 ? 1 : from);
    const std::uint64_t last = static_cast<std::uint64_t>(to);
    while (key <= last) {
      const Level2* second = table->slots[key >> 24];
      if (!second) {
        key = ((key >> 24) + 1) << 24;
        continue;
      }
      const Level3* third = second->slots[(key >> 16) & 0xFF];
      if (!third) {
        key = ((key >> 16) + 1) << 16;
        continue;
      }
      const Leaf* leaf = third->slots[(key >> 8) & 0xFF];
      const std::uint64_t leafEnd = ((key >> 8) + 1) << 8;  // first key of the next leaf
      if (leaf) {
        const std::uint64_t end = leafEnd - 1 < last ? leafEnd - 1 : last;
        for (; key <= end; ++key) {
          const T& value = leaf->slots[key & 0xFF];
          if (value != T()) visit(static_cast<std::int32_t>(key), value);
        }
      }
      key = leafEnd;
    }
  }

  /// Frees every block, without the lock; the table is then empty.
  void freeTable() {
    if (!table) return;
    for (Level2*& second : table->slots) {
      if (!second) continue;
      for (Level3*& third : second->slots) {
        if (!third) continue;
        for (Leaf*& leaf : third->slots) {
          delete leaf;
          leaf = nullptr;
        }
        delete third;
        third = nullptr;
      }
      delete second;
      second = nullptr;
    }
    delete table;
    table = nullptr;
  }

  /// Whether no block exists (nothing was stored since the table was freed).
  bool isEmpty() const {
    ThreadLock guard(mutex);
    return table == nullptr;
  }

 private:
  struct Leaf {
    T slots[blockSize] = {};
  };
  template <typename Child>
  struct Block {
    Child* slots[blockSize] = {};
  };
  using Level3 = Block<Leaf>;
  using Level2 = Block<Level3>;
  using Root = Block<Level2>;

  /// The slot of `index` when every block of its path exists, else null. The
  /// blocks are not part of the object, hence const.
  T* find(std::int32_t index) const {
    if (index < 1 || !table) return nullptr;
    const std::uint32_t key = static_cast<std::uint32_t>(index);
    Level2* second = table->slots[key >> 24];
    if (!second) return nullptr;
    Level3* third = second->slots[(key >> 16) & 0xFF];
    if (!third) return nullptr;
    Leaf* leaf = third->slots[(key >> 8) & 0xFF];
    if (!leaf) return nullptr;
    return &leaf->slots[key & 0xFF];
  }

  /// The root block; null while the table is empty. Guarded by `mutex`.
  Root* table;
};

}  // namespace Core
}  // namespace Orvan
