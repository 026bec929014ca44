// Rounding to the nearest integer, ties to even, for per-pixel loops.
#pragma once

#include <cmath>

namespace lv {

// v rounded to the nearest integer, ties to even: std::nearbyint in the usual
// rounding mode, without the call (the Windows runtime's is an x87 routine
// that per-pixel loops spend most of their time in). Adding and taking away
// 1.5 * 2^52 leaves the rounded value (its sign put back, for -0.5 to give
// -0); beyond 2^51 (or NaN) the library rounds.
inline double RoundHalfEven(double v) {
  constexpr double kLimit = 2251799813685248.0, kShift = 6755399441055744.0;
  if (!(std::fabs(v) < kLimit)) return std::nearbyint(v);
  return std::copysign((v + kShift) - kShift, v);
}

}  // namespace lv
