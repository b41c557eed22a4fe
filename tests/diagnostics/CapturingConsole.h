// A console that keeps what it is given instead of printing it.
#pragma once

#include <orvan/diagnostics/Console.h>
#include <orvan/thread/ThreadLock.h>

#include <string>
#include <utility>
#include <vector>

namespace Orvan {
namespace Testing {

class CapturingConsole : public Core::Console {
 public:
  void print(const std::string& text, int level) override {
    Core::ThreadLock guard(mutex);
    lines.emplace_back(level, text);
  }

  /// The texts received, in order.
  std::vector<std::string> texts() {
    Core::ThreadLock guard(mutex);
    std::vector<std::string> result;
    for (const auto& line : lines) result.push_back(line.second);
    return result;
  }

  std::vector<std::pair<int, std::string>> lines;
};

}  // namespace Testing
}  // namespace Orvan
