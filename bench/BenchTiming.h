// The clock of the benchmarks that time steps inside their own process: a
// step's mean over many rounds (after one round that warms caches up) and
// the median of separate runs, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace lv::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The mean time of one round, the first (warm-up) round left out.
template <class F>
double MeanMilliseconds(int rounds, F&& round) {
  round();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) round();
  return Milliseconds(Clock::now() - start) / rounds;
}

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace lv::bench
