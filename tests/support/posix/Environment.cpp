/*
 * Maps the environment helpers onto the C runtime's calls, which change the variables of the whole
 * process.
 */
#include <stdlib.h>
#include <time.h>

#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

bool underWine() { return false; }

void setEnvironment(const std::string& name, const std::string& value) {
  // The 1 makes setenv replace an existing value; with 0 it would keep the old one and still
  // report success.
  ASSERT_EQ(::setenv(name.c_str(), value.c_str(), 1), 0) << name;
}

void unsetEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }

std::optional<std::string> getEnvironment(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  // A variable set to nothing gives an empty string, not nullopt.
  if (!value) return std::nullopt;
  return std::string(value);
}

void applyTimeZone() { ::tzset(); }

}  // namespace Testing
}  // namespace Orvan
