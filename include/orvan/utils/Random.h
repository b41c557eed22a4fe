/// @file
/// Pseudo-random numbers for the library's own uses (jitter, test data, sample
/// choices); not for anything secret: see generateSessionId for that.
///
/// The numbers come from one generator that the library owns, seeded on the
/// first call in the process from the local time, so the host's use of the C
/// library's rand and srand is never disturbed. The sequence for a given seed is
/// the same on every system.
///
/// Threads: any thread may draw, also at once: every thread draws from the same
/// sequence, under one process-wide lock.
#pragma once

#include <orvan/Export.h>

#include <cstddef>

namespace Orvan {
namespace Core {
namespace Random {

/// A number from `minimum` to `maximum`, both included: draw / 32767.0 *
/// (maximum - minimum) + minimum, where draw is 0 to 32767.
ORVAN_API double getDouble(double minimum, double maximum);

/// Fills `length` bytes at `buffer`, each the integer part of draw / 32767.0 *
/// 255 (0 to 255).
ORVAN_API void getBytes(void* buffer, std::size_t length);

}  // namespace Random
}  // namespace Core
}  // namespace Orvan
