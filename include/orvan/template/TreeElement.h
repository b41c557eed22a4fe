/// @file
/// A node of the library's intrusive trees: a child that can have children.
///
/// TreeElement<E> is TreeElementParent<E> and TreeElementChild<E, E> together,
/// for element types whose parents are of the same type, such as the XML
/// writer's elements. It adds nothing to its two bases. Destroying a node
/// removes it from its parent, then detaches its own children, which stay
/// alive.
///
/// Threads: no lock; one thread at a time uses a node, like the tree.
#pragma once

#include <orvan/template/TreeElementChild.h>
#include <orvan/template/TreeElementParent.h>

namespace Orvan {
namespace Core {

/// A tree node whose parent and children are of its own type E.
template <class E>
class TreeElement : public TreeElementParent<E>, public TreeElementChild<E, E> {
 public:
  /// Detached, without children.
  TreeElement() = default;
  /// Leaves its parent, then detaches its children.
  ~TreeElement() override = default;
};

}  // namespace Core
}  // namespace Orvan
