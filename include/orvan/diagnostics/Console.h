/// @file
/// The console: where the library talks to a person at a terminal.
///
/// The log hands it every line whose level the console mask enables; the
/// progress manager hands it percentages, drawn as a one-line bar that is redrawn
/// in place; and it can ask a yes/no question on standard input. Output goes to
/// standard output and is flushed before each operation returns. Every
/// operation is virtual: a host may derive its own console and install it with
/// OrvanCore::setConsole.
///
/// Threads: print and progress may be called from any thread: each holds the
/// console's lock for its whole work, so a log line and a bar from two threads
/// never mix within one line. ask and readLine read standard input without a
/// lock: one thread at a time asks. A derived console keeps these rules, and
/// takes `mutex` around the protected state.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/ThreadSafe.h>

#include <string>

namespace Orvan {
namespace Core {

/// The console of the log and the progress bar; standard input and output.
class ORVAN_API Console : public ThreadSafe {
 public:
  /// No bar shown, last percentage 0, flag false.
  Console();
  /// Leaves the terminal as it is: a bar on the line stays there.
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
  /// The percentage drawn last (or cleared, when negative); guarded by `mutex`.
  int lastPercent;
  /// Whether a bar stands on the current line; guarded by `mutex`.
  bool barShown;
  /// The answer of getFlag.
  bool flag;

 private:
  void clearLine();
};

}  // namespace Core
}  // namespace Orvan
