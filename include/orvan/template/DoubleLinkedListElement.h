/// @file
/// The element base of the library's intrusive doubly linked lists.
///
/// A class E that derives from DoubleLinkedListElement<E> carries its own two
/// list links, so linking it into a list allocates nothing. The class that owns
/// the list sets and clears the links; this base only starts them at null and
/// never touches them again. In particular its destructor does not unlink the
/// element: whoever destroys a linked element unlinks it first.
///
/// Threads: the links take no lock. Like the list that holds it, an element
/// belongs to one thread at a time unless its owner says otherwise.
#pragma once

namespace Orvan {
namespace Core {

/// The two links of an element of an intrusive list of E.
template <class E>
class DoubleLinkedListElement {
 public:
  /// Both links null: in no list.
  DoubleLinkedListElement() = default;
  DoubleLinkedListElement(const DoubleLinkedListElement&) = delete;
  DoubleLinkedListElement& operator=(const DoubleLinkedListElement&) = delete;
  /// Leaves the neighbours' links as they are.
  virtual ~DoubleLinkedListElement() = default;

  /// The element before this one; null at the front and while in no list.
  E* previous = nullptr;
  /// The element after this one; null at the back and while in no list.
  E* next = nullptr;
};

}  // namespace Core
}  // namespace Orvan
