/*
 * Prints text and a one-line progress bar to standard output, and asks yes/no questions on
 * standard input. The bar ends in a carriage return, so that the next bar overwrites it and print
 * can wipe it first. Both work under one lock; ask takes it only through print, so other threads
 * can print while it waits for an answer.
 */
#include <orvan/diagnostics/Console.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/ThreadLock.h>

#include <cctype>
#include <cstdio>

namespace Orvan {
namespace Core {

namespace {

constexpr int barCells = 50;
/// "[", the cells, "]", three digits, a space and "%".
constexpr int barLineWidth = barCells + 7;

}  // namespace

Console::Console() : lastPercent(0), barShown(false), flag(false) {}

Console::~Console() = default;

// Pads one space to the bar's 57 columns and returns to the line's start; callers hold the mutex.
void Console::clearLine() { std::printf("%*c\r", barLineWidth, ' '); }

void Console::print(const std::string& text, int /*level*/) {
  ThreadLock guard(mutex);
  if (barShown) {
    clearLine();
    barShown = false;
  }
  std::printf("%s", text.c_str());
  std::fflush(stdout);
}

void Console::progress(int percent) {
  ThreadLock guard(mutex);
  const std::uint32_t infoBit = 1u << INFO;
  if ((Singleton<OrvanCore>::getInstance()->consoleLevelMask.load() & infoBit) == 0) return;
  if (percent == lastPercent) return;
  lastPercent = percent;
  if (percent < 0) {
    clearLine();
    std::fflush(stdout);
    return;
  }
  // The fraction is dropped: 33 percent gives 16.5, so 16 '#' and 34 '_'. Without the cap, a
  // percent above 100 would make the '_' count negative.
  int filled = static_cast<int>(percent / 100.0 * barCells);
  if (filled > barCells) filled = barCells;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(barCells - filled), '_');
  std::printf("[%s]%3d %%\r", bar.c_str(), percent);
  std::fflush(stdout);
  barShown = true;
}

bool Console::ask(const std::string& question) {
  print(question, INFO);
  for (;;) {
    print(question + "(Y/N) ", INFO);
    const std::string answer = readLine();
    const int first = std::toupper(answer.empty() ? 0 : static_cast<unsigned char>(answer[0]));
    if (first == 'Y') return true;
    if (first == 'N') return false;
    // Asking again could never get another answer.
    if (std::feof(stdin) || std::ferror(stdin)) return false;
    print("invalid input", ERR);
  }
}

std::string Console::readLine() {
  std::string line;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
    line.push_back(static_cast<char>(c));
  return line;
}

bool Console::getFlag() { return flag; }

}  // namespace Core
}  // namespace Orvan
