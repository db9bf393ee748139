#include "invert/progress_lines.h"

#include <ostream>

#include "common/format_text.h"

namespace orvanta::invert {

using common::format_text;

ProgressLines::ProgressLines(std::ostream& err, bool quiet, std::size_t cells)
    : err_(err), quiet_(quiet), cells_(cells), start_(Clock::now()), last_(start_) {}

void ProgressLines::build(std::size_t done, std::size_t total) {
  if (quiet_ || total == 0) return;
  const auto now = Clock::now();
  if (done < last_done_) start_ = now;
  last_done_ = done;
  if (done < total && now - last_ < std::chrono::seconds(1)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? double(done) * double(cells_) / seconds : 0;
  const double left = done > 0 ? seconds * double(total - done) / double(done) : 0;
  err_ << format_text(
              "sensitivity %5.1f%%  %zu/%zu stations  %.3g cells x stations/s  %.0f s left\n",
              100.0 * double(done) / double(total), done, total, rate, left)
       << std::flush;
}

void ProgressLines::note(const std::string& line) {
  if (!quiet_) err_ << line << '\n' << std::flush;
}

void ProgressLines::iteration(const inversion::IterationReport& r) {
  if (quiet_) return;
  err_ << format_text(
              "iteration %3d  beta %10.4g  phi_d %10.4g  chi2/N %8.4g  phi_m %10.4g  at bounds "
              "%ld\n",
              r.iteration, r.beta, r.phi_d, r.chi2, r.phi_m, r.bounds_active)
       << std::flush;
}

}  // namespace orvanta::invert
