// The progress lines of a run on the error stream: the sensitivity build (fraction, rate, time
// left), then one line per iteration. Nothing is printed when quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "inversion/iteration.h"

namespace orvanta::invert {

class ProgressLines {
 public:
  ProgressLines(std::ostream& err, bool quiet, std::size_t cells);

  // Stations done out of total; prints at most about once a second, and always at the end. A
  // count below the last one starts another pass over the stations.
  void build(std::size_t done, std::size_t total);
  // One line as it stands.
  void note(const std::string& line);
  void iteration(const inversion::IterationReport& report);

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool quiet_;
  std::size_t cells_;
  Clock::time_point start_, last_;
  std::size_t last_done_ = 0;
};

}  // namespace orvanta::invert
