// Long work off the window's thread: one job at a time in a worker thread. The window's thread
// reads the job's progress and, when the job ran to its end without being cancelled, runs what
// the job handed back to publish its result; so a cancelled or refused run changes nothing the
// window shows.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvanta::gui {

struct WorkProgress {
  std::string stage;          // "Carregando", "Sensibilidade", "Iteração 3"...
  double fraction = -1;       // of the work of the stage's kind, 0 to 1; below 0 when unknown
  double seconds_left = -1;   // below 0 when it cannot be told yet
};

// Seconds left when `fraction` of a part of the work took `elapsed` seconds, at the same pace;
// below 0 while too little is done for the pace to mean anything.
double seconds_left(double elapsed, double fraction);

// What a job sees from inside the worker.
class WorkControl {
 public:
  // A fraction below the last one starts a new part of the work, and its clock.
  void report(std::string stage, double fraction = -1);
  bool cancel_requested() const { return cancel_.load(); }

 private:
  friend class BackgroundWork;
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;
  WorkProgress progress_;
  Clock::time_point part_start_ = Clock::now();
  double last_fraction_ = -1;
  WorkProgress progress() const;
};

// Run in the window's thread after the job completed.
using Publish = std::function<void()>;
// Runs in the worker; returns how to publish its result (or report its refusal).
using Job = std::function<Publish(WorkControl&)>;

// failed: the job threw; failure() says why, and nothing was published.
enum class WorkEnding { running, idle, completed, cancelled, failed };

class BackgroundWork {
 public:
  BackgroundWork() = default;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Asks a running job to stop and waits for it.
  ~BackgroundWork();

  // Starts `job` in the worker; false, and nothing started, while another job runs.
  bool start(std::string stage, Job job);
  // The job stops at its next check and its result is dropped.
  void cancel();
  // True from start until poll reported the ending.
  bool busy() const { return busy_; }
  WorkProgress progress() const;

  // Called from the window's thread. Once the job has ended, joins the worker and, unless it
  // was cancelled, runs its Publish here; reports each ending once, then idle.
  WorkEnding poll();
  const std::string& failure() const { return failure_; }

 private:
  std::thread worker_;
  WorkControl control_;
  std::atomic<bool> finished_{false};
  bool busy_ = false;
  Publish publish_;
  std::string failure_;
};

}  // namespace orvanta::gui
