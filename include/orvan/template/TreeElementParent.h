/// @file
/// The parent side of the library's intrusive trees.
///
/// A class that derives from TreeElementParent<E> keeps an ordered list of
/// children of type E, where E derives from TreeElementChild<E, P> and P is (or
/// derives from) the class that holds the children. The children are linked
/// through their own DoubleLinkedListElement links, from the first child to the
/// last, and know their parent; nothing is allocated. A parent never owns its
/// children: removing a child, or destroying the parent, detaches it and leaves
/// it alive. Four hooks, empty here, let a derived parent watch every change.
///
/// Threads: the tree keeps no lock: a tree belongs to one thread at a time,
/// and the hooks run on that thread.
#pragma once

#include <orvan/diagnostics/Exception.h>

#include <cstdint>

namespace Orvan {
namespace Core {

template <class E, class P>
class TreeElementChild;

/// The qualified function name that a failed `removeChild` reports for the
/// element type E. An element type that wants its own name in the failure
/// specialises this before any use of its tree.
template <class E>
struct TreeElementParentNames {
  /// The function name of the failure; this general one names no type.
  static constexpr const char* removeChild = "Orvan::Core::TreeElementParent<E>::removeChild";
};

/// The parent side of a tree: an ordered list of children of type E.
template <class E>
class TreeElementParent {
 public:
  /// Without children.
  TreeElementParent() = default;
  TreeElementParent(const TreeElementParent&) = delete;
  TreeElementParent& operator=(const TreeElementParent&) = delete;

  /// Runs in `addChild` before the child is linked.
  virtual void beforeAddChild(E* /*child*/) {}
  /// Runs in `addChild` once the child is linked as the last child.
  virtual void afterAddChild(E* /*child*/) {}
  /// Runs before a child is unlinked (by `removeChild`, the child's
  /// destruction or the parent's). When the child itself is being destroyed,
  /// only its address may be used.
  virtual void beforeRemoveChild(E* /*child*/) {}
  /// Runs once a child has been unlinked; the same caution applies.
  virtual void afterRemoveChild(E* /*child*/) {}

  /// Detaches every remaining child, first to last, as `removeChild` does,
  /// without destroying them. The hooks that run are this class's own: a
  /// derived parent's overrides are gone by then, so a derived parent that
  /// wants to see these removals detaches its children in its own destructor.
  virtual ~TreeElementParent() {
    while (firstChild) detach(firstChild, static_cast<typename E::ChildNode*>(firstChild));
  }

  /// Appends `child` as the last child. A child that has a parent (this one
  /// included) is first removed from it with that parent's `removeChild`.
  void addChild(E* child);

  /// Unlinks `child` from this parent and clears its links and parent; the
  /// child stays alive. Throws ExceptionCore "invalid parent for removeChild"
  /// when this is not the child's parent, changing nothing.
  void removeChild(E* child);

  /// The number of attached children.
  std::int32_t getChildCount() const { return childCount; }
  /// The first child; null when there are none.
  E* getFirstChild() const { return firstChild; }
  /// The last child; null when there are none.
  E* getLastChild() const { return lastChild; }

 private:
  template <class, class>
  friend class TreeElementChild;

  /// Unlinks `child`, which is attached to this parent; `node` is the same
  /// object seen as its TreeElementChild base. Taking the base separately lets
  /// a child that is being destroyed unlink itself without converting its
  /// address back into an E.
  template <class Node>
  void detach(E* child, Node* node);

  std::int32_t childCount = 0;
  E* firstChild = nullptr;
  E* lastChild = nullptr;
};

template <class E>
void TreeElementParent<E>::addChild(E* child) {
  typename E::ChildNode* node = child;
  if (node->parent) {
    TreeElementParent<E>* previousParent = node->parent;
    previousParent->removeChild(child);
  }
  beforeAddChild(child);
  node->parent = static_cast<typename E::ParentType*>(this);
  node->previous = lastChild;
  node->next = nullptr;
  if (lastChild)
    lastChild->next = child;
  else
    firstChild = child;
  lastChild = child;
  ++childCount;
  afterAddChild(child);
}

template <class E>
void TreeElementParent<E>::removeChild(E* child) {
  typename E::ChildNode* node = child;
  const TreeElementParent<E>* owner = node->parent;
  if (owner != this)
    ORVAN_THROW(ExceptionCore, "invalid parent for removeChild",
                TreeElementParentNames<E>::removeChild);
  detach(child, node);
}

template <class E>
template <class Node>
void TreeElementParent<E>::detach(E* child, Node* node) {
  beforeRemoveChild(child);
  --childCount;
  if (lastChild == child) lastChild = node->previous;
  if (firstChild == child) firstChild = node->next;
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  node->previous = nullptr;
  node->next = nullptr;
  node->parent = nullptr;
  afterRemoveChild(child);
}

}  // namespace Core
}  // namespace Orvan
