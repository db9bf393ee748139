// The progress lines of a run on the error stream: the sensitivity build (fraction, rate, time
// left), then one line per iteration. Nothing is printed when quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>

#include "inversion/iteration.h"

namespace orvanta::invert {

class ProgressLines {
 public:
  ProgressLines(std::ostream& err, bool quiet, std::size_t cells);

  // Stations done out of total; prints at most about once a second, and always at the end.
  void build(std::size_t done, std::size_t total);
  void iteration(const inversion::IterationReport& report);

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool quiet_;
  std::size_t cells_;
  Clock::time_point start_, last_;
};

}  // namespace orvanta::invert
