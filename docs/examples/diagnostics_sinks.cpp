#include <orvan/Orvan.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Orvan::Core;

/// Hands the library's lines to the host's own log: here a list of lines with
/// the level and the thread of each.
class HostLogSink : public LogSink {
 public:
  explicit HostLogSink(std::vector<std::string>& lines_) : lines(lines_) {}

  // One thread at a time calls it: no lock of its own is needed.
  void write(const LogRecord& record) override {
    const std::string thread = record.thread.empty() ? "host" : std::string(record.thread);
    lines.push_back(std::string(record.levelName) + " [" + thread + "] " +
                    std::string(record.text));
  }

 private:
  std::vector<std::string>& lines;
};

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  std::vector<std::string> hostLines;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "sinks");
    // Errors, warnings and DBG, which neither the console nor the session log
    // shows by default.
    auto* hostSink = new HostLogSink(hostLines);
    core->addSink(hostSink, 1u << ERR | 1u << WARN | 1u << DBG);
    // What the session log gets, once more as JSON lines beside it.
    const std::string jsonPath = core->getUserDirectory() + "/lastSession.jsonl";
    core->addSink(new JsonLinesSink(jsonPath), core->sessionLogLevelMask);

    Log::warning("disk %d%% full\n", 91);
    Log::print(DBG, "cache holds %d entries\n", 12);
    Parallel work;
    work.add([] { Log::error("job failed: \"%s\"\n", "time-out"); });
    work.wait();

    core->removeSink(hostSink);  // deleted now: later lines do not reach it
    Log::warning("only on the console, in the session log and the JSON lines\n");
    for (const std::string& line : hostLines) std::printf("%s\n", line.c_str());
    std::printf("JSON lines appended to %s\n", jsonPath.c_str());
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();  // deletes the JSON sink, closing its file
  return hostLines.size() == 3 ? 0 : 1;
}
