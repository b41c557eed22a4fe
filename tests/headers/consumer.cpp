// A host's source built the way a strict consumer builds it: every public
// macro expanded and every public template instantiated with the host's own
// types, so that the compiler sees all header code that a host can reach.
// tests/headers/check compiles it with every warning that such hosts turn on;
// it is compiled, never run.
#include <orvan/Orvan.h>
#include <orvan/properties/PropertyDeclaration.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

using namespace Orvan::Core;

namespace {

/// A module with one property of every kind, one with fixed values, and a
/// setter; internal to this file, as hosts often keep their modules.
class Settings : public Module, public Singleton<Settings> {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Label, label, "host")
  ORVAN_PROPERTY(Integer, Count, count, 3)
  ORVAN_PROPERTY_SETTER(Count, count)
  ORVAN_PROPERTY(Boolean, Enabled, enabled, true)
  ORVAN_PROPERTY_EX(Date, Since, since, Date(2026, 12, 21), PropertyFixedValues())
  ORVAN_PROPERTIES_END()

  std::string getName() const override { return "Settings"; }

 private:
  friend class Singleton<Settings>;
  Settings() = default;
};

}  // namespace

/// A host's own exception class, thrown through ORVAN_THROW like the library's.
class HostError : public Orvan::ExceptionCore {
 public:
  HostError(const char* format, const std::string& where, const std::string& sourceFile,
            int sourceLine, int code)
      : Orvan::ExceptionCore(format, where, sourceFile, sourceLine, code) {}
};

class Node : public TreeElement<Node> {};

class Item : public DoubleLinkedListElement<Item> {};

void throwPlain() { ORVAN_THROW(Orvan::ExceptionCore, "plain failure", "host::throwPlain"); }

void throwWithValues(const std::string& path, int code, std::uint32_t size) {
  ORVAN_THROW(Orvan::ExceptionFile, "cannot read %s (%d, %u bytes)", "host::throwWithValues",
              path.c_str(), code, size);
}

void throwHostError(int code) {
  ORVAN_THROW(HostError, "host code %d", "host::throwHostError", code);
}

/// A host's own printf-style function, checked like the library's.
void note(const char* format, ...) ORVAN_PRINTF(1, 2);

void noteNothing() {}

int useTemplates() {
  Settings* settings = Singleton<Settings>::getInstance();
  settings->setCount(settings, settings->count + 1);
  std::vector<PropertyDescriptor> properties;
  settings->getProperties(properties);

  IndexHash<Item*, 7> hash;
  Item item;
  hash.set(1, &item);
  std::int32_t visited = 0;
  hash.visit(1, 300, [&visited](std::int32_t, Item*) { ++visited; });
  IndexProvider<Item*, 7> provider;
  const std::int32_t index = provider.add(&item);
  provider.remove(index);

  Node root;
  Node child;
  root.addChild(&child);
  root.removeChild(&child);

  ThreadLocalValue<std::int32_t> perThread(5);
  perThread.get() += root.getChildCount();

  // The callable and unique_ptr forms of Parallel::add, with a move-only
  // callable and a function.
  int ran = 0;
  Parallel parallel;
  std::unique_ptr<int> owned(new int(2));
  parallel.add([&ran, owned = std::move(owned)] { ran += *owned; });
  parallel.add(noteNothing);
  parallel.wait();
  ran += static_cast<int>(parallel.getFailures().total);

  // The parallel loop over indices of two integer types and over iterators.
  std::vector<int> numbers(10, 1);
  ran += static_cast<int>(
      Parallel::forEach(0, numbers.size(), [&numbers](std::size_t i) { numbers[i] += 1; }).total);
  Parallel::forEach(
      numbers.begin(), numbers.end(), [](int& number) { number *= 2; }, 2);
  ran += numbers[3];

  note("%d properties\n", static_cast<int>(properties.size()));
  Log::info("%d children\n", root.getChildCount());
  Singleton<Settings>::destroyInstance();
  return ran + perThread.get() + static_cast<int>(properties.size()) +
         (hash.get(1) == &item ? 1 : 0) + visited;
}

}  // namespace host
