#include <orvan/utils/Process.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Posix.h"
#include "utils/ProcessBackend.h"
#include "utils/posix/UserFolders.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

/// The path of the running executable; empty when the system does not say.
std::string executablePath() {
  std::vector<char> buffer(1024);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);  // possibly cut: try again with more room
  }
}

}  // namespace

namespace backend {

std::string modulePath() {
  // The object file that holds this very function: a shared library when the
  // library is one. The main program's link map has an empty name; it and a
  // relative name are answered from the executable's link instead.
  Dl_info info{};
  link_map* module = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&modulePath), &info, reinterpret_cast<void**>(&module),
              RTLD_DL_LINKMAP) != 0 &&
      module && module->l_name && module->l_name[0] != '\0' && info.dli_fname &&
      info.dli_fname[0] == '/')
    return info.dli_fname;
  return executablePath();
}

std::string currentDirectory() {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string tempPath() {
  std::string folder;
  if (!environmentVariable("TMPDIR", folder) || folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string userName() { return posix::accountName(); }

void pause(unsigned int milliseconds) {
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal ends the wait early: wait for what is left.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

bool environmentVariable(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (!text) return false;
  value = text;
  return true;
}

std::string defaultDataFolder() { return posix::baseFolder("XDG_DATA_HOME", "/.local/share"); }

unsigned int countProcessors() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned int>(online) : 0;
}

std::uint64_t processId() { return static_cast<std::uint64_t>(::getpid()); }

ProcessLife processLife(std::uint64_t id, std::uint64_t& startTime) {
  const std::string path = "/proc/" + std::to_string(id) + "/stat";
  posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) return errno == ENOENT ? ProcessLife::Ended : ProcessLife::Unknown;
  char buffer[1024];
  std::size_t size = 0;
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer + size, sizeof buffer - 1 - size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno == ESRCH ? ProcessLife::Ended : ProcessLife::Unknown;
    if (count == 0 || size + static_cast<std::size_t>(count) >= sizeof buffer - 1) {
      size += static_cast<std::size_t>(count);
      break;
    }
    size += static_cast<std::size_t>(count);
  }
  buffer[size] = '\0';
  // "pid (name) state ppid ...": the name may hold spaces and parentheses, so
  // the fields are counted from the last ")". The state is field 3, the start
  // time field 22.
  const char* field = std::strrchr(buffer, ')');
  if (!field) return ProcessLife::Unknown;
  ++field;
  char state = 0;
  for (int number = 3; number <= 22; ++number) {
    while (*field == ' ') ++field;
    if (*field == '\0') return ProcessLife::Unknown;
    if (number == 3) state = *field;
    if (number == 22) {
      char* end = nullptr;
      errno = 0;
      const unsigned long long value = std::strtoull(field, &end, 10);
      if (end == field || errno != 0) return ProcessLife::Unknown;
      startTime = value;
    }
    while (*field != ' ' && *field != '\0') ++field;
  }
  // A zombie has ended; only its parent has not collected it yet.
  if (state == 'Z' || state == 'X') return ProcessLife::Ended;
  return ProcessLife::Running;
}

}  // namespace backend

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
