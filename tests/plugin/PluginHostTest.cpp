// A host that does not link the library loads a plugin that does (the library
// linked in statically, or the shared library in a shared build), as a
// product loads its extensions: the plugin's thread-local state works on two
// threads, and unloading it after its job pool has started keeps the
// library's code (the plugin, or the shared library) mapped under the pool's
// workers, so that the host goes on and exits cleanly.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "support/Modules.h"
#include "support/TestEnvironment.h"

namespace Orvan {
namespace Testing {
namespace {

using EscapeFunction = int (*)(const char* text, char* escaped, int size);
using SumFunction = long long (*)(int count);
using RunFunction = int (*)(char* sessionLog, int size);

const std::string pluginPath = ORVAN_TEST_PLUGIN;
/// The plugin, or in a shared build the shared library that it links.
const std::string libraryModulePath = ORVAN_TEST_LIBRARY_MODULE;

/// The plugin's session log lines and the thread index that a line names.
int indexInLine(const std::string& text, const std::string& prefix) {
  const std::string::size_type at = text.find(prefix);
  if (at == std::string::npos) return -1;
  return std::stoi(text.substr(at + prefix.size()));
}

class PluginTest : public TemporaryFolderTest {
 protected:
  template <typename Function>
  Function entry(void* plugin, const char* name) {
    return reinterpret_cast<Function>(findModuleFunction(plugin, name));
  }
};

TEST_F(PluginTest, APluginThatStartedNoThreadIsUnloaded) {
  std::string error;
  void* plugin = loadModule(pluginPath, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto escape = entry<EscapeFunction>(plugin, "orvanPluginEscape");
  ASSERT_NE(escape, nullptr);
  char escaped[64];
  ASSERT_EQ(escape("a<b&c", escaped, sizeof escaped), 0);
  EXPECT_STREQ(escaped, "a&lt;b&amp;c");
  ASSERT_TRUE(unloadModule(plugin));
  EXPECT_FALSE(isModuleLoaded(pluginPath));
}

TEST_F(PluginTest, APluginUnloadedAfterItsPoolStartedStaysLoadedAndTheHostGoesOn) {
  // The pool's workers wait inside the library's code until the process ends:
  // unmapping it would crash them.
  std::string error;
  void* plugin = loadModule(pluginPath, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto sum = entry<SumFunction>(plugin, "orvanPluginSum");
  ASSERT_NE(sum, nullptr);
  ASSERT_EQ(sum(100), 5050);
  ASSERT_TRUE(unloadModule(plugin));
  EXPECT_TRUE(isModuleLoaded(libraryModulePath))
      << "the library was unmapped under the pool's workers";

  // The host goes on: a thread of its own starts and ends, and the plugin,
  // loaded again, finds the library that stayed, its pool still there.
  int answer = 0;
  std::thread other([&] { answer = 6 * 7; });
  other.join();
  EXPECT_EQ(answer, 42);
  plugin = loadModule(pluginPath, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto sumAgain = entry<SumFunction>(plugin, "orvanPluginSum");
  ASSERT_NE(sumAgain, nullptr);
  EXPECT_EQ(sumAgain(10), 55);
  EXPECT_TRUE(unloadModule(plugin));
}

TEST_F(PluginTest, APluginLogsFromTwoThreadsAndKeepsItsSessionWhenUnloaded) {
  std::string error;
  void* plugin = loadModule(pluginPath, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto run = entry<RunFunction>(plugin, "orvanPluginRun");
  ASSERT_NE(run, nullptr);

  // The plugin runs on a thread of the host that ends only once the plugin is
  // unloaded: its end gives the library's per-thread state back, in the
  // plugin's code.
  std::promise<void> ran;
  std::promise<void> unloaded;
  int status = -1;
  char answer[2048] = {0};
  std::thread user([&] {
    status = run(answer, sizeof answer);
    ran.set_value();
    unloaded.get_future().wait();
  });
  ran.get_future().wait();
  const std::string sessionLog = answer;
  ASSERT_EQ(status, 0) << sessionLog;

  ASSERT_TRUE(unloadModule(plugin));
  EXPECT_TRUE(isModuleLoaded(libraryModulePath))
      << "the library was unmapped under the pool's workers";
  unloaded.set_value();
  user.join();

  // Each line was formatted in its own thread's buffer and arrived whole.
  const std::string lines = readTextFile(sessionLog);
  EXPECT_EQ(indexInLine(lines, "plugin logs from the calling thread, index "), 0) << lines;
  EXPECT_GE(indexInLine(lines, "plugin job on thread index "), 1) << lines;

  // Loaded again, the plugin finds the library that stayed: its session is
  // still open. The library's state is destroyed as the process exits, after
  // this.
  plugin = loadModule(pluginPath, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto runAgain = entry<RunFunction>(plugin, "orvanPluginRun");
  ASSERT_NE(runAgain, nullptr);
  EXPECT_EQ(runAgain(answer, sizeof answer), 1) << answer;
  EXPECT_EQ(std::string(answer), sessionLog);
  EXPECT_TRUE(unloadModule(plugin));
}

}  // namespace
}  // namespace Testing
}  // namespace Orvan
