/*
 * Checks that a module, seen through its PropertiesOwner base, answers its own getName() as its
 * type name.
 */
#include <orvan/core/Module.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Orvan::Core;

class Telescope : public Module {
 public:
  std::string getName() const override { return "Telescope"; }
};

TEST(ModuleTest, TypeNameIsTheModuleName) {
  Telescope module;
  const PropertiesOwner& owner = module;
  EXPECT_EQ(owner.getTypeName(), "Telescope");
}

}  // namespace
