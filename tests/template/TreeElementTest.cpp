/*
 * Checks that a TreeElement keeps its children in a doubly linked list whose links, parent
 * pointers and count stay in step while children are added, removed, moved and destroyed. The
 * nodes of a test write their hook calls into one shared journal. A typical test fills a tree,
 * clears the journal, performs one operation and then compares both the list, read by childrenOf,
 * and the journal. Locals are destroyed in reverse order, so the journal is declared before the
 * nodes and each local parent before its children: the removals at the end of a test still find
 * both alive.
 */
#include <orvan/template/TreeElement.h>

#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Orvan::ExceptionCore;
using Orvan::Core::TreeElement;

/// A tree node that records every hook call in a shared journal, with the
/// child's parent at that moment, so that tests see order and timing.
class Node : public TreeElement<Node> {
 public:
  // Inside the initialisers, the names in parentheses are the parameters, not the members. The
  // journal is held by reference and must outlive the node, because destroying an attached child
  // still makes the parent's hooks write to it.
  Node(std::string name, std::vector<std::string>& journal)
      : name(std::move(name)), journal(journal) {}

  // In both add hooks the child is a complete object, so note may read its name and parent, which
  // the remove hooks avoid.
  void beforeAddChild(Node* child) override { note("beforeAdd", child); }
  void afterAddChild(Node* child) override { note("afterAdd", child); }
  // A child that is being destroyed may only be used by address here.
  void beforeRemoveChild(Node* /*child*/) override { journal.push_back(name + " beforeRemove"); }
  void afterRemoveChild(Node* /*child*/) override { journal.push_back(name + " afterRemove"); }

  // Each test gives its nodes one-letter names, and childrenOf depends on that for its count
  // check.
  const std::string name;

 private:
  void note(const char* hook, Node* child) {
    // The parent is read during the hook call, so the entry proves on which side of the linking
    // the hook ran: "parent=none" before it, "parent=p" after it.
    const Node* parent = child->getParent();
    journal.push_back(name + " " + hook + " " + child->name +
                      " parent=" + (parent ? parent->name : "none"));
  }
  // Sharing one journal between nodes makes the order visible across parents, such as the removal
  // from p before the insertion into q.
  std::vector<std::string>& journal;
};

/// The children of `parent` by name, walked forwards through `next` and
/// checked backwards through `previous`, with their parents and the count.
std::string childrenOf(const Node& parent) {
  std::string forward;
  const Node* last = nullptr;
  for (const Node* child = parent.getFirstChild(); child; child = child->next) {
    EXPECT_EQ(child->getParent(), &parent) << child->name;
    // For the first child `last` is still null, so this also checks that nothing precedes it.
    EXPECT_EQ(child->previous, last) << child->name;
    forward += child->name;
    last = child;
  }
  // With no children the loop leaves `last` null, so the same line covers the empty list.
  EXPECT_EQ(parent.getLastChild(), last);
  // The length of the string equals the number of children only while each name is a single
  // letter: "abc" stands for 3.
  EXPECT_EQ(parent.getChildCount(), static_cast<int>(forward.size()));
  return forward;
}

// A detached node has neither parent nor siblings. The node must still be alive, since its links
// and name are read.
void expectDetached(const Node& node) {
  EXPECT_EQ(node.getParent(), nullptr) << node.name;
  EXPECT_EQ(node.previous, nullptr) << node.name;
  EXPECT_EQ(node.next, nullptr) << node.name;
}

TEST(TreeElement, AddChildAppendsInOrderAndRunsHooksAroundTheLink) {
  std::vector<std::string> journal;
  Node p("p", journal), a("a", journal), b("b", journal), c("c", journal);
  expectDetached(a);
  EXPECT_EQ(childrenOf(p), "");

  p.addChild(&a);
  p.addChild(&b);
  p.addChild(&c);

  EXPECT_EQ(childrenOf(p), "abc");
  // The exact comparison also shows that no remove hook runs when the added child had no parent
  // before.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"p beforeAdd a parent=none", "p afterAdd a parent=p",
                                      "p beforeAdd b parent=none", "p afterAdd b parent=p",
                                      "p beforeAdd c parent=none", "p afterAdd c parent=p"}));
}

TEST(TreeElement, RemoveChildRelinksTheNeighbours) {
  struct Case {
    const char* remove;
    const char* remaining;
  };
  // The three positions touch different links: removing "a" changes the first child, "b" joins its
  // two neighbours, and "c" changes the last child.
  const Case cases[] = {{"a", "bc"}, {"b", "ac"}, {"c", "ab"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.remove);
    std::vector<std::string> journal;
    Node p("p", journal), a("a", journal), b("b", journal), c("c", journal);
    for (Node* child : {&a, &b, &c}) p.addChild(child);
    // Selects by the first letter; anything other than 'a' or 'b' falls through to c.
    Node* removed = test.remove[0] == 'a' ? &a : test.remove[0] == 'b' ? &b : &c;
    // Drops the entries of the three insertions, so that only those of the removal are compared.
    journal.clear();

    p.removeChild(removed);

    EXPECT_EQ(childrenOf(p), test.remaining);
    expectDetached(*removed);
    EXPECT_EQ(journal, (std::vector<std::string>{"p beforeRemove", "p afterRemove"}));
  }

  // A sole child is first and last at once, so its removal has to clear both ends of the list.
  std::vector<std::string> journal;
  Node p("p", journal), only("o", journal);
  p.addChild(&only);
  p.removeChild(&only);
  EXPECT_EQ(childrenOf(p), "");
  expectDetached(only);
}

TEST(TreeElement, AddChildTakesTheChildFromItsPreviousParentFirst) {
  std::vector<std::string> journal;
  Node p("p", journal), q("q", journal), a("a", journal), b("b", journal);
  p.addChild(&a);
  p.addChild(&b);
  journal.clear();

  // The removal from p is complete before q's first hook runs, which is why that hook still sees
  // parent=none.
  q.addChild(&a);

  EXPECT_EQ(childrenOf(p), "b");
  EXPECT_EQ(childrenOf(q), "a");
  EXPECT_EQ(journal,
            (std::vector<std::string>{"p beforeRemove", "p afterRemove",
                                      "q beforeAdd a parent=none", "q afterAdd a parent=q"}));

  // Adding a child again moves it to the back.
  p.addChild(&a);
  // The list is "ba" here. Adding b although p already holds it takes it out and appends it,
  // giving "ab" and not a second entry.
  p.addChild(&b);
  EXPECT_EQ(childrenOf(p), "ab");
  EXPECT_EQ(childrenOf(q), "");
}

TEST(TreeElement, RemoveChildOfAnotherParentFailsAndChangesNothing) {
  std::vector<std::string> journal;
  Node p("p", journal), q("q", journal), a("a", journal), b("b", journal), loose("l", journal);
  p.addChild(&a);
  q.addChild(&b);
  journal.clear();

  // One stranger has another parent and one has none; both must be refused in the same way.
  for (Node* stranger : {&b, &loose}) {
    try {
      p.removeChild(stranger);
      // Reached only when nothing was thrown. The failure is not fatal, so the other stranger is
      // still tried.
      ADD_FAILURE() << "removing " << stranger->name << " did not fail";
    } catch (const ExceptionCore& e) {
      EXPECT_EQ(e.getType(), "ExceptionCore");
      EXPECT_EQ(e.getMessage(), "invalid parent for removeChild");
      EXPECT_EQ(e.getFunction(), "Orvan::Core::TreeElementParent<E>::removeChild");
    }
  }

  EXPECT_EQ(childrenOf(p), "a");
  EXPECT_EQ(childrenOf(q), "b");
  expectDetached(loose);
  // An empty journal shows that the parent is checked before beforeRemoveChild is called.
  EXPECT_TRUE(journal.empty());
}

TEST(TreeElement, DestroyingAnAttachedChildRemovesItFromItsParent) {
  // First, middle and last child: the parent hooks receive the child's own
  // address whichever neighbours it has.
  for (int doomed = 0; doomed < 3; ++doomed) {
    SCOPED_TRACE(doomed);
    std::vector<std::string> journal;
    Node p("p", journal);
    // Allocated with new so that each child can be destroyed at a chosen moment while p lives on.
    Node* children[3] = {new Node("a", journal), new Node("b", journal), new Node("c", journal)};
    for (Node* child : children) p.addChild(child);
    journal.clear();

    // Node declares no destructor of its own, so the removal happens in the base class, when the
    // child's name is already gone. The parent is still whole, so its overriding hooks are the
    // ones called.
    delete children[doomed];

    std::string remaining;
    // Builds the expected list from the survivors; with doomed = 1 it is "ac".
    for (int i = 0; i < 3; ++i)
      if (i != doomed) remaining += children[i]->name;
    EXPECT_EQ(childrenOf(p), remaining);
    EXPECT_EQ(journal, (std::vector<std::string>{"p beforeRemove", "p afterRemove"}));
    // The survivors are deleted while p still exists, so each one leaves the list and p ends up
    // empty.
    for (int i = 0; i < 3; ++i)
      if (i != doomed) delete children[i];
    EXPECT_EQ(childrenOf(p), "");
  }
}

TEST(TreeElement, HooksSeeTheAddressOfAChildBeingDestroyed) {
  // Addresses are kept as numbers: the objects are gone when they are compared.
  class Watcher : public TreeElement<Watcher> {
   public:
    void beforeRemoveChild(Watcher* child) override {
      seen.push_back(reinterpret_cast<std::uintptr_t>(child));
    }
    std::vector<std::uintptr_t> seen;
  };
  Watcher parent;
  Watcher* first = new Watcher;
  Watcher* second = new Watcher;
  parent.addChild(first);
  parent.addChild(second);
  // Listed in the order of deletion, second before first, and recorded before the deletes because
  // the pointers may not be used afterwards.
  const std::vector<std::uintptr_t> expected = {reinterpret_cast<std::uintptr_t>(second),
                                                reinterpret_cast<std::uintptr_t>(first)};

  delete second;
  delete first;

  EXPECT_EQ(parent.seen, expected);
  EXPECT_EQ(parent.getChildCount(), 0);
  EXPECT_EQ(parent.getFirstChild(), nullptr);
}

TEST(TreeElement, DestroyingANodeLeavesItsParentAndDetachesItsChildren) {
  std::vector<std::string> journal;
  Node root("r", journal), x("x", journal), y("y", journal), z("z", journal);
  Node* middle = new Node("m", journal);
  root.addChild(&x);
  root.addChild(middle);
  middle->addChild(&y);
  middle->addChild(&z);

  delete middle;

  EXPECT_EQ(childrenOf(root), "x");
  // Both must be detached by now: they outlive their parent, and a remaining link would point to
  // freed memory.
  expectDetached(y);
  expectDetached(z);
  // The children survive and can join another parent.
  root.addChild(&z);
  // Joining in the order z, y gives "xzy", so the order under the old parent plays no part.
  root.addChild(&y);
  EXPECT_EQ(childrenOf(root), "xzy");
}

}  // namespace
