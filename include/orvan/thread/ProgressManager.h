/// @file
/// The progress manager: shows the root progress object on the console.
///
/// The manager holds one root ParallelProgress (not owned), turns its fraction
/// into a whole percentage and hands it to the console in use whenever it
/// changes; a negative percentage clears the bar. It is a singleton, created on
/// first use (the first step of any progress object) and destroyed with the
/// other singletons.
///
/// Threads: every operation may be called from any thread. The manager holds
/// its lock while it reads the root's fraction and while the console draws: the
/// manager's lock comes before a progress object's.
#pragma once

#include <orvan/Export.h>
#include <orvan/core/Singleton.h>
#include <orvan/thread/ThreadSafe.h>

#include <cstdint>

namespace Orvan {
namespace Core {

class ParallelProgress;

/// The singleton that draws the root progress object's percentage.
class ORVAN_API ProgressManager : public Singleton<ProgressManager>, public ThreadSafe {
 public:
  /// Forgets the root, which it does not own, without clearing the bar.
  ~ProgressManager() override;

  /// Recomputes the percentage of the root (0 without one): the fraction times
  /// 100, truncated towards zero (-0.5 gives -50, 1.5 gives 150), clamped to
  /// the 32-bit range, and -1 for a fraction that is not a finite number. Tells
  /// the console only when it differs from the last one told; a negative one
  /// clears the bar.
  void update();

  /// Shows `root` from the next update on. Null clears the bar at once (the
  /// console is told -1) and resets the last percentage, so that the next
  /// update reaches the console again.
  void setRoot(ParallelProgress* root);
  /// The object shown; null when there is none.
  ParallelProgress* getRoot() const;

  /// The percentage last handed to the console, -1 before the first.
  std::int32_t getLastPercent() const;

 private:
  friend class Singleton<ProgressManager>;
  friend class ParallelProgress;

  ProgressManager();

  /// setRoot(nullptr) if `progress` is the root; called by its destructor.
  void releaseRoot(ParallelProgress* progress);

  ParallelProgress* root;
  std::int32_t lastPercent;
};

}  // namespace Core
}  // namespace Orvan
