/// @file
/// The storage of wide XML nodes and attributes.
///
/// Threads: nodes and attributes may be created and destroyed on any threads at
/// once; each thread takes memory from pools of its own, and an object may be
/// destroyed on another thread than the one that made it.
#pragma once

#include <orvan/Export.h>

#include <cstddef>
#include <new>

namespace rq {
namespace detail {

/// The base of the classes whose objects a parsed document holds by the
/// million. Their `new` and `delete` take memory from pools of the library's
/// own, made for many small objects that are created and destroyed together;
/// they are used as for any other class, and an object may be deleted on any
/// thread, whichever thread made it.
class ORVAN_API NodeMemory {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}
};

}  // namespace detail
}  // namespace rq
