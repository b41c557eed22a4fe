/*
 * Looks up the effective user in the password database, not in the environment; a user without an
 * entry gives empty strings.
 */
#include <pwd.h>
#include <unistd.h>

#include "support/Account.h"

namespace Orvan {
namespace Testing {

std::string accountName() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_name : "";
}

std::string accountHome() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_dir : "";
}

}  // namespace Testing
}  // namespace Orvan
