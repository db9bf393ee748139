#include "gui/background_work.h"

#include <exception>
#include <utility>

namespace orvanta::gui {

// Below 2 % done, the first moments (allocation, warm caches) dominate the pace.
constexpr double kLeastFractionForPace = 0.02;

double seconds_left(double elapsed, double fraction) {
  if (!(fraction >= kLeastFractionForPace) || fraction > 1 || !(elapsed >= 0)) return -1;
  return elapsed * (1 - fraction) / fraction;
}

void WorkControl::report(std::string stage, double fraction) {
  const std::lock_guard lock(mutex_);
  if (fraction < 0 || fraction < last_fraction_) part_start_ = Clock::now();
  last_fraction_ = fraction;
  progress_.stage = std::move(stage);
  progress_.fraction = fraction;
}

WorkProgress WorkControl::progress() const {
  const std::lock_guard lock(mutex_);
  WorkProgress p = progress_;
  const std::chrono::duration<double> elapsed = Clock::now() - part_start_;
  p.seconds_left = p.fraction < 0 ? -1 : seconds_left(elapsed.count(), p.fraction);
  return p;
}

BackgroundWork::~BackgroundWork() {
  cancel();
  if (worker_.joinable()) worker_.join();
}

bool BackgroundWork::start(std::string stage, Job job) {
  if (busy_) return false;
  if (worker_.joinable()) worker_.join();
  busy_ = true;
  finished_ = false;
  publish_ = nullptr;
  failure_.clear();
  control_.cancel_ = false;
  {
    const std::lock_guard lock(control_.mutex_);
    control_.last_fraction_ = -1;
  }
  control_.report(std::move(stage));
  worker_ = std::thread([this, job = std::move(job)] {
    try {
      publish_ = job(control_);
    } catch (const std::exception& error) {
      failure_ = *error.what() ? error.what() : "unknown failure";
    }
    finished_ = true;
  });
  return true;
}

void BackgroundWork::cancel() {
  if (busy_) control_.cancel_ = true;
}

WorkProgress BackgroundWork::progress() const { return control_.progress(); }

WorkEnding BackgroundWork::poll() {
  if (!busy_) return WorkEnding::idle;
  if (!finished_) return WorkEnding::running;
  worker_.join();
  busy_ = false;
  Publish publish = std::move(publish_);
  publish_ = nullptr;
  if (control_.cancel_requested()) return WorkEnding::cancelled;
  if (!failure_.empty()) return WorkEnding::failed;
  if (publish) publish();
  return WorkEnding::completed;
}

}  // namespace orvanta::gui
