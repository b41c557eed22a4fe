/*
 * Walks a small module through its property descriptors: a setter that notifies, text conversion,
 * a binary round trip and a detached copy. The descriptors work on the module's own fields, so
 * text or bytes read through them show up in the printer at once. A failed check makes the exit
 * code 1.
 */
#include <orvan/Orvan.h>
#include <orvan/properties/PropertyDeclaration.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orvan::Core;

class Printer : public Module, public Singleton<Printer> {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Queue, queue, "office")
  ORVAN_PROPERTY(Integer, Copies, copies, 1)
  ORVAN_PROPERTY_SETTER(Copies, copies)
  ORVAN_PROPERTY(Date, Serviced, serviced, Date(2025, 3, 14))
  ORVAN_PROPERTIES_END()

  std::string getName() const override { return "Printer"; }
  void onPropertyChanged(const std::string& name) override { changes.push_back(name); }
  std::vector<std::string> changes;

 private:
  friend class Singleton<Printer>;
  Printer() = default;
};

int main() {
  Printer* printer = Singleton<Printer>::getInstance();
  int failures = 0;
  printer->setCopies(printer, 2);  // notifies; a descriptor's tool does not
  if (printer->changes != std::vector<std::string>{"Copies"}) ++failures;

  std::vector<PropertyDescriptor> list;
  printer->getProperties(list);  // Queue, Copies, Serviced
  for (const PropertyDescriptor& p : list)
    std::printf("%-8s = %s\n", p.name.c_str(), p.tool->toString(p.value).c_str());
  // The text form is quoted and escaped: the characters "lab \"B\"" become lab "B" in queue.
  if (!list[0].tool->fromString(list[0].value, "\"lab \\\"B\\\"\"")) ++failures;
  if (list[1].tool->fromString(list[1].value, "two")) ++failures;  // rejected, unchanged
  if (printer->queue != "lab \"B\"" || printer->copies != 2) ++failures;

  MemoryStream stream;  // binary form: every value through one serializer
  Serializer serializer(&stream);
  for (const PropertyDescriptor& p : list) p.tool->writeValue(p.value, serializer);
  // Wiping the fields first makes sure that the later check sees values from the stream, not
  // leftovers.
  printer->queue.clear();
  printer->copies = 0;
  printer->serviced = Date::unset();
  // Values must be read in the order they were written, which looping over the same list
  // guarantees.
  for (const PropertyDescriptor& p : list) p.tool->readValue(p.value, serializer);
  if (printer->queue != "lab \"B\"" || printer->copies != 2 ||
      printer->serviced.toString() != "2025-03-14")
    ++failures;

  std::unique_ptr<VirtualProperty> copy(list[1].tool->createVirtualProperty(list[1].value));
  copy->fromString("10");  // the detached copy changes, the module does not
  std::unique_ptr<VirtualProperty> clone(copy->clone());
  if (clone->toString() != "10" || printer->copies != 2) ++failures;

  // Left to their destructors, both copies would be freed only after the singletons are destroyed
  // below.
  copy.reset();
  clone.reset();
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
