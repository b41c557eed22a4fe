// A node of the library's intrusive trees: a child that can have children.
//
// TreeElement<E> is TreeElementParent<E> and TreeElementChild<E, E> together,
// for element types whose parents are of the same type, such as the XML
// writer's elements. It adds nothing to its two bases. Destroying a node
// removes it from its parent, then detaches its own children, which stay
// alive. One thread at a time, like the tree.
#pragma once

#include <orvan/template/TreeElementChild.h>
#include <orvan/template/TreeElementParent.h>

namespace Orvan {
namespace Core {

template <class E>
class TreeElement : public TreeElementParent<E>, public TreeElementChild<E, E> {
 public:
  TreeElement() = default;
  ~TreeElement() override = default;
};

}  // namespace Core
}  // namespace Orvan
