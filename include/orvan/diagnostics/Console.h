// The console: where the library talks to a person at a terminal.
//
// The log hands it every line whose level the console mask enables; the
// progress manager hands it percentages, drawn as a one-line bar that is redrawn
// in place; and it can ask a yes/no question on standard input. Output goes to
// standard output and is flushed before each operation returns.
//
// print and progress hold the console's lock for their whole work, so a log
// line and a bar from two threads never mix within one line. Every operation is
// virtual: a host may derive its own console and install it with
// OrvanCore::setConsole.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/ThreadSafe.h>

#include <string>

namespace Orvan {
namespace Core {

class ORVAN_API Console : public ThreadSafe {
 public:
  Console();
  ~Console() override;

  /// Writes the text unchanged (the caller supplies the line end), first wiping
  /// a progress bar that stands on the line. The level is not used here.
  virtual void print(const std::string& text, int level);

  /// Draws the bar "[####______...]%3d %" for a percentage (above 100: a full
  /// bar), or clears the line for a negative one. Does nothing when the
  /// percentage is the last one drawn, or when the console mask lacks INFO.
  virtual void progress(int percent);

  /// Asks until the answer begins with Y or N (either case) and answers true
  /// for Y. At the end of standard input, or on a read error, it stops asking
  /// and answers false.
  virtual bool ask(const std::string& question);

  /// One line of standard input without its line feed; at the end of input,
  /// what was read, possibly nothing.
  virtual std::string readLine();

  /// A flag for consoles supplied by a host; this class never sets it.
  virtual bool getFlag();

 protected:
  int lastPercent;
  bool barShown;
  bool flag;

 private:
  void clearLine();
};

}  // namespace Core
}  // namespace Orvan
