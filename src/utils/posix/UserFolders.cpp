/*
 * Folder lookups ask the environment first and fall back to the account database, read by
 * effective user id; the account name comes from that database alone.
 */
#include "utils/posix/UserFolders.h"

#include <orvan/utils/Process.h>

#include <vector>

#include "Posix.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace posix {

namespace {

/// The effective user's account entry, into `storage`; null when there is none.
passwd* accountEntry(passwd& entry, std::vector<char>& storage) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  storage.resize(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd* result = nullptr;
    const int error = getpwuid_r(geteuid(), &entry, storage.data(), storage.size(), &result);
    // ERANGE means the entry's strings did not fit: the buffer doubles, say from 1024 to 2048,
    // until it reaches 1 MiB, where ERANGE yields null.
    if (error == ERANGE && storage.size() < (1u << 20)) {
      storage.resize(storage.size() * 2);
      continue;
    }
    if (error == EINTR) continue;
    return error == 0 ? result : nullptr;
  }
}

}  // namespace

std::string accountName() {
  passwd entry;
  // The entry's strings lie in this buffer, so it must live until the name is copied out.
  std::vector<char> storage;
  const passwd* account = accountEntry(entry, storage);
  return account && account->pw_name ? std::string(account->pw_name) : std::string();
}

std::string homeFolder() {
  std::string home;
  if (getEnvironmentVariable("HOME", home) && !home.empty()) return home;
  passwd entry;
  std::vector<char> storage;
  const passwd* account = accountEntry(entry, storage);
  return account && account->pw_dir ? std::string(account->pw_dir) : std::string();
}

std::string baseFolder(const char* name, const char* homeRelative) {
  std::string folder;
  if (getEnvironmentVariable(name, folder) && !folder.empty()) return folder;
  return homeFolder() + homeRelative;
}

}  // namespace posix
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
