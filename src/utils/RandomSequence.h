// The generator behind Orvan::Core::Random, and the scaling of its draws.
// Internal to the library; separate from Random.cpp so that tests can check the
// sequence and the scaling without the process-wide, time-seeded instance.
#pragma once

#include <cstdint>
#include <random>

namespace Orvan {
namespace Core {
namespace Random {

/// The largest draw; draws go from 0 to this value, as the C library's rand on
/// Windows.
constexpr int maximumDraw = 32767;

/// A sequence of draws 0 to 32767 that is the same on every system for a given
/// seed. The engine is the minimal standard generator (x = x * 48271 mod
/// 2^31 - 1), whose values, 1 to 2^31 - 2, the standard fixes exactly; each
/// draw is (value - 1) >> 16, the top 15 of its 31 bits, which reaches 0 and
/// 32767 alike. uniform_int_distribution is avoided on purpose: its results
/// differ between standard libraries.
class RandomSequence {
 public:
  explicit RandomSequence(std::uint32_t seed) : engine(seed) {}

  int next() { return static_cast<int>((engine() - 1) >> 16); }

 private:
  std::minstd_rand engine;
};

/// A draw scaled to the range from `minimum` to `maximum`, both reachable.
inline double drawToRange(int draw, double minimum, double maximum) {
  return draw / static_cast<double>(maximumDraw) * (maximum - minimum) + minimum;
}

/// A draw scaled to a byte: the integer part of draw / 32767 * 255.
inline unsigned char drawToByte(int draw) {
  return static_cast<unsigned char>(draw / static_cast<double>(maximumDraw) * 255);
}

}  // namespace Random
}  // namespace Core
}  // namespace Orvan
