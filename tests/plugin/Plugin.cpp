// A plugin that links the library in: a shared object (a DLL on Windows) that
// a host loads at run time with dlopen or LoadLibraryW, the host itself not
// linked with the library. Its entry points are plain C functions, the only
// symbols that it exports; the library's own symbols stay inside it
// (--exclude-libs for a static library, see the README).
#include <orvan/Orvan.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>

#if defined(_WIN32)
#define ORVAN_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVAN_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace Orvan::Core;

namespace {

/// Copies `text` into the host's buffer of `size` bytes, cut to fit; false
/// when it did not fit whole.
bool answer(const std::string& text, char* buffer, int size) {
  if (size <= 0) return false;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
  return text.size() < static_cast<std::size_t>(size);
}

/// Logs from a pool worker, then lets the plugin's caller go on.
class LogFromWorker : public Parallel::CallBack {
 public:
  explicit LogFromWorker(Semaphore& logged_) : logged(logged_) {}
  void call() override {
    Log::info("plugin job on thread index %d\n", static_cast<int>(Thread::getCurrentIndex()));
    logged.post();
  }

 private:
  Semaphore& logged;
};

/// Adds its number to a total; touches no per-thread state of the library.
class AddNumber : public Parallel::CallBack {
 public:
  AddNumber(std::atomic<long long>& total_, int number_) : total(total_), number(number_) {}
  void call() override { total += number; }

 private:
  std::atomic<long long>& total;
  int number;
};

}  // namespace

/// Escapes `text` for XML into `escaped`, without starting any thread; 0 on
/// success.
ORVAN_PLUGIN_EXPORT int orvanPluginEscape(const char* text, char* escaped, int size) {
  return answer(escapeXml(text), escaped, size) ? 0 : 1;
}

/// Adds 1 to `count` in jobs of the job pool, which it starts with two
/// workers, without opening a session or logging; answers the sum, -1 on
/// failure.
ORVAN_PLUGIN_EXPORT long long orvanPluginSum(int count) {
  try {
    Singleton<OrvanCore>::getInstance()->setThreadCount(2);
    std::atomic<long long> total{0};
    Parallel work;
    for (int number = 1; number <= count; ++number) work.add(new AddNumber(total, number));
    work.wait();
    return total;
  } catch (...) {
    return -1;
  }
}

/// Opens a session (the first call) and logs a line from the calling thread
/// and one from a worker of the job pool, which it starts with two workers.
/// Answers the session log's path in `sessionLog`, and 0 for a new session, 1
/// for a session that an earlier call opened, -1 on failure (the message then
/// in `sessionLog`).
ORVAN_PLUGIN_EXPORT int orvanPluginRun(char* sessionLog, int size) {
  try {
    OrvanCore* core = Singleton<OrvanCore>::getInstance();
    const bool earlier = core->isInitialized();
    if (!earlier) core->initialize("OrvanPlugin", "1.0", "");
    core->setThreadCount(2);
    Log::info("plugin logs from the calling thread, index %d\n",
              static_cast<int>(Thread::getCurrentIndex()));
    // The caller waits for the job's line before it waits for the Parallel,
    // which it would help with: the job can only run on a worker.
    Semaphore logged(0);
    Parallel work;
    work.add(new LogFromWorker(logged));
    logged.wait(true);
    work.wait();
    if (!answer(core->getUserDirectory() + "/lastSession.log", sessionLog, size)) return -1;
    return earlier ? 1 : 0;
  } catch (const Orvan::Exception& e) {
    answer(e.getFullMessage(), sessionLog, size);
  } catch (const std::exception& e) {
    answer(e.what(), sessionLog, size);
  }
  return -1;
}
