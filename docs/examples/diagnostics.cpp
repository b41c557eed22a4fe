/*
 * Throws a formatted exception and checks its parts, then filters log lines by level and checks
 * which ones reached a recording console. Each failed check raises one count, which decides the
 * exit code. The recorded lines are never cleared, so the later checks depend on the order of the
 * log calls before them.
 */
#include <orvan/Orvan.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Orvan::Core;

/// A console that keeps every line (with its level), then prints it as usual.
class RecordingConsole : public Console {
 public:
  void print(const std::string& text, int level) override {
    lines.emplace_back(level, text);
    Console::print(text, level);
  }
  std::vector<std::pair<int, std::string>> lines;
};

void openSettings(const std::string& path) {
  ORVAN_THROW(Orvan::ExceptionFile, "unable to open %s", "Docs::openSettings", path.c_str());
}

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    openSettings("missing.ini");
    ++failures;
  } catch (const Orvan::ExceptionSystem& e) {  // ExceptionFile derives from it
    std::fputs(e.getFullMessage().c_str(), stdout);
    if (e.getType() != "ExceptionFile" || e.getFunction() != "Docs::openSettings" ||
        e.getMessage() != "unable to open missing.ini" || e.getLine() <= 0)
      ++failures;
  }

  RecordingConsole console;
  core->setConsole(&console);
  core->consoleLevelMask = (1u << ERR) | (1u << WARN);  // errors and warnings only
  Log::info("not shown: INFO is masked\n");
  Log::warning("shown: disk almost full\n");
  if (console.lines.size() != 1 || console.lines[0].first != WARN) ++failures;

  core->consoleLevelMask = core->consoleLevelMask | (1u << INFO) | (1u << EXC);
  Log::info("shown: %d files checked\n", 3);
  try {
    openSettings("other.ini");
  } catch (const Orvan::Exception& e) {
    e.report("main", __FILE__, __LINE__);  // two lines at EXC
  }
  // The list still holds the warning at index 0; the INFO line follows at 1 and the two lines of
  // `report` at 2 and 3, so the file name is looked for in the last.
  if (console.lines.size() != 4 || console.lines[1].first != INFO ||
      console.lines[3].first != EXC ||
      console.lines[3].second.find("other.ini") == std::string::npos)
    ++failures;

  // `console` is a local of main, so the core must let go of its pointer before main returns.
  core->setConsole(nullptr);  // back to the core module's own console
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
