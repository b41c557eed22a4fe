// A singleton class in an unnamed namespace whose name another test file uses too.
#include <orvan/core/Singleton.h>

namespace {

class Twin : public Orvan::Core::Singleton<Twin> {
 public:
  int side = 2;

 private:
  friend class Orvan::Core::Singleton<Twin>;
  Twin() = default;
};

}  // namespace

int otherTwinSide() { return Twin::getInstance()->side; }
void destroyOtherTwin() { Twin::destroyInstance(); }
