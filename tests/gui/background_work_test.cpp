// The worker that keeps long work off the window's thread: results published only by the
// polling thread and only when a job completes; one job at a time; cancel and failure publish
// nothing.
#include "gui/background_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

namespace orvanta::gui {
namespace {

WorkEnding wait_for_ending(BackgroundWork& work) {
  WorkEnding ending;
  while ((ending = work.poll()) == WorkEnding::running) std::this_thread::yield();
  return ending;
}

// A job that runs until it is cancelled, reporting as an iteration loop does.
Publish until_cancelled(WorkControl& control, bool& published) {
  for (int n = 1; !control.cancel_requested(); ++n) control.report("Iteração", 1.0 / n);
  return [&published] { published = true; };
}

TEST(BackgroundWork, PublishesOnThePollingThreadOnceTheJobCompletes) {
  BackgroundWork work;
  std::thread::id job_thread, publish_thread;
  ASSERT_TRUE(work.start("Carregando", [&](WorkControl&) {
    job_thread = std::this_thread::get_id();
    return [&] { publish_thread = std::this_thread::get_id(); };
  }));
  EXPECT_TRUE(work.busy());
  EXPECT_EQ(wait_for_ending(work), WorkEnding::completed);
  EXPECT_EQ(publish_thread, std::this_thread::get_id());
  EXPECT_NE(job_thread, publish_thread);
  EXPECT_FALSE(work.busy());
  EXPECT_EQ(work.poll(), WorkEnding::idle);
}

TEST(BackgroundWork, RefusesASecondJobUntilTheFirstEndingWasPolled) {
  BackgroundWork work;
  bool first = false, second = false;
  ASSERT_TRUE(work.start("Sensibilidade", [&](WorkControl& c) { return until_cancelled(c, first); }));
  EXPECT_FALSE(work.start("Carregando", [&](WorkControl&) -> Publish {
    return [&] { second = true; };
  }));
  work.cancel();
  EXPECT_EQ(wait_for_ending(work), WorkEnding::cancelled);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  ASSERT_TRUE(work.start("Carregando", [&](WorkControl&) -> Publish {
    return [&] { second = true; };
  }));
  EXPECT_EQ(wait_for_ending(work), WorkEnding::completed);
  EXPECT_TRUE(second);
}

TEST(BackgroundWork, ShowsTheStageTheJobReports) {
  BackgroundWork work;
  bool published = false;
  ASSERT_TRUE(work.start("Sensibilidade", [&](WorkControl& c) { return until_cancelled(c, published); }));
  WorkProgress seen;
  do seen = work.progress();
  while (seen.stage != "Iteração");
  EXPECT_GT(seen.fraction, 0);
  EXPECT_LE(seen.fraction, 1);
  work.cancel();
  EXPECT_EQ(wait_for_ending(work), WorkEnding::cancelled);
}

TEST(BackgroundWork, AJobThatThrowsFailsWithItsMessageAndPublishesNothing) {
  BackgroundWork work;
  ASSERT_TRUE(work.start("Carregando", [](WorkControl&) -> Publish {
    throw std::runtime_error("disco cheio");
  }));
  EXPECT_EQ(wait_for_ending(work), WorkEnding::failed);
  EXPECT_EQ(work.failure(), "disco cheio");
}

TEST(BackgroundWork, EndingTheProgramStopsAndJoinsARunningJob) {
  bool published = false;
  {
    BackgroundWork work;
    ASSERT_TRUE(work.start("Iteração", [&](WorkControl& c) { return until_cancelled(c, published); }));
  }
  EXPECT_FALSE(published);
}

TEST(SecondsLeft, FollowsThePaceOnceEnoughIsDone) {
  struct Case {
    double elapsed, fraction, left;
  };
  for (const Case c : {Case{10, 0.5, 10}, Case{3, 0.25, 9}, Case{7, 1, 0}, Case{1, 0.01, -1},
                       Case{1, 0, -1}, Case{1, 1.5, -1}, Case{1, std::nan(""), -1}})
    EXPECT_DOUBLE_EQ(seconds_left(c.elapsed, c.fraction), c.left)
        << c.elapsed << " s for " << c.fraction;
}

}  // namespace
}  // namespace orvanta::gui
