/*
 * Sets up file conditions that tests can hardly meet by chance: writes that hit a size limit, too
 * few descriptors, foreign owners, endless FIFOs and very deep trees. The two limit classes lower
 * a soft limit and leave the hard one alone, so that the destructor may raise it again without
 * privileges. Limits and signal actions belong to the process, so other threads feel them too.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "support/Files.h"

namespace Orvan {
namespace Testing {

HeldFile::HeldFile(const std::string& path) : handle(::open(path.c_str(), O_RDONLY)) {}

HeldFile::~HeldFile() {
  if (isHeld()) ::close(static_cast<int>(handle));
}

bool HeldFile::isHeld() const { return handle >= 0; }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  static_assert(sizeof(struct sigaction) <= 256, "sigaction does not fit the saved room");
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  savedSoft = limit.rlim_cur;
  savedHard = limit.rlim_max;
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  // The default action of SIGXFSZ ends the process. Ignoring it before the limit drops makes a
  // write beyond the limit fail with EFBIG instead.
  if (::sigaction(SIGXFSZ, &ignore, &previous) != 0) return;
  std::memcpy(savedAction, &previous, sizeof previous);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  // The destructor does nothing while active is false, so the old action has to come back here.
  if (!active) ::sigaction(SIGXFSZ, &previous, nullptr);
}

FileSizeLimit::~FileSizeLimit() {
  if (!active) return;
  // The limit goes back before the signal action; the other order would leave a moment in which a
  // large write could end the process.
  const rlimit limit = {static_cast<rlim_t>(savedSoft), static_cast<rlim_t>(savedHard)};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  struct sigaction previous = {};
  std::memcpy(&previous, savedAction, sizeof previous);
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

bool giveToAnotherUser(const std::string& path) {
  const uid_t nobody = 65534;
  // Giving a file away takes privileges, so other users get false without a try.
  if (::geteuid() != 0) return false;
  return ::chown(path.c_str(), nobody, static_cast<gid_t>(-1)) == 0;
}

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

void writeIntoFifoForever(const std::string& path) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed reading end fails the write instead
  // Opening a FIFO for writing blocks until a reader opens it, hence a separate thread. It is
  // detached and may outlive this call, so it holds its own copy of path.
  std::thread([path] {
    const int fifo = ::open(path.c_str(), O_WRONLY);
    if (fifo < 0) return;
    static const char zeros[4096] = {};
    for (;;) {
      const ssize_t written = ::write(fifo, zeros, sizeof zeros);
      if (written < 0 && errno != EINTR) break;
    }
    ::close(fifo);
  }).detach();
}

bool makeDeepTree(const std::string& folder, int levels) {
  // Each step is relative to the open folder, so no path grows with the depth: 3 levels give
  // d/d/d/deepest.txt inside folder, and thousands work where the full path would exceed PATH_MAX.
  // The parent is closed once its child is open, which keeps descriptor use constant. On failure
  // the folders made so far remain.
  int current = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; current >= 0 && level < levels; ++level) {
    const int next = ::mkdirat(current, "d", 0700) == 0
                         ? ::openat(current, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    ::close(current);
    current = next;
  }
  if (current < 0) return false;
  const int file = ::openat(current, "deepest.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ::close(current);
  if (file < 0) return false;
  ::close(file);
  return true;
}

OpenFileLimit::OpenFileLimit(std::uint64_t limit) {
  struct rlimit files;
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  previous = files.rlim_cur;
  // Descriptors already open above the new limit stay usable; the limit stops new ones.
  files.rlim_cur = static_cast<rlim_t>(limit);
  set = ::setrlimit(RLIMIT_NOFILE, &files) == 0;
}

OpenFileLimit::~OpenFileLimit() {
  if (!set) return;
  struct rlimit files;
  // Read again so that the current hard limit is kept and just the soft one changes.
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  files.rlim_cur = static_cast<rlim_t>(previous);
  ::setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace Testing
}  // namespace Orvan
