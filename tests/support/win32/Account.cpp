/*
 * Takes the name from USERNAME, empty when unset; the home is always empty.
 */
#include "support/Account.h"
#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {

std::string accountName() { return getEnvironment("USERNAME").value_or(""); }

std::string accountHome() { return ""; }

}  // namespace Testing
}  // namespace Orvan
