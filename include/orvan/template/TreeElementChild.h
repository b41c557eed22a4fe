/// @file
/// The child side of the library's intrusive trees.
///
/// A class E that derives from TreeElementChild<E, P> can be attached to one
/// parent of type P, which derives from TreeElementParent<E>; its sibling links
/// are the DoubleLinkedListElement links it inherits. Only the parent's
/// `addChild` and `removeChild` attach and detach it. Destroying an attached
/// child first removes it from its parent.
///
/// Threads: no lock; one thread at a time uses a child, like the tree.
#pragma once

#include <orvan/template/DoubleLinkedListElement.h>
#include <orvan/template/TreeElementParent.h>

namespace Orvan {
namespace Core {

/// The child side of a tree node E whose parent is of type P.
template <class E, class P>
class TreeElementChild : public DoubleLinkedListElement<E> {
 public:
  /// The parent type, as the parent's operations see it.
  using ParentType = P;
  /// This base, as the parent's operations see it.
  using ChildNode = TreeElementChild;

  /// Detached.
  TreeElementChild() = default;

  /// Removes the child from its parent, hooks included, when it has one.
  ~TreeElementChild() override {
    if (!parent) return;
    TreeElementParent<E>* owner = parent;
    // The parent's hooks take an E, and this object is no longer one: its
    // address as an E is read from a neighbour's link, or from the parent's
    // first-child link when it has no predecessor.
    E* self = this->previous ? this->previous->next : owner->getFirstChild();
    owner->detach(self, this);
  }

  /// The parent; null while detached.
  P* getParent() const { return parent; }

 private:
  template <class>
  friend class TreeElementParent;

  P* parent = nullptr;
};

}  // namespace Core
}  // namespace Orvan
