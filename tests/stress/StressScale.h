// The sizes of the stress tests, scaled by the environment variable
// ORVAN_STRESS_SCALE (a factor; 1, the default, gives the full sizes).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Orvan {
namespace Testing {

/// The scale factor; a missing, unreadable or non-positive value counts as 1.
inline double stressScale() {
  const char* text = std::getenv("ORVAN_STRESS_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double factor = std::strtod(text, &end);
  return end && *end == '\0' && factor > 0.0 ? factor : 1.0;
}

/// `full` scaled, never below `minimum`.
inline int scaled(int full, int minimum = 1) {
  return std::max(minimum, static_cast<int>(std::lround(full * stressScale())));
}

}  // namespace Testing
}  // namespace Orvan
