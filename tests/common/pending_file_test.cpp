// PendingFile's temporary files: never an existing file or a link, and taken for abandoned when
// no writer locks them, not by a process number, which means nothing in another process
// namespace or on another machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/pending_file.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvanta::common::PendingFile;
using orvanta::common::remove_abandoned_temporaries;
using orvanta::test::file_text;

// A process number that no process holds any more.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A child process, killed (kill -9) and waited for at the latest when this goes.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() { kill_now(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

std::vector<fs::path> temporaries_of(const fs::path& target) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(target.parent_path()))
    if (entry.path().filename().string().rfind(target.filename().string() + ".tmp-", 0) == 0)
      found.push_back(entry.path());
  return found;
}

// Earlier versions named the temporary file after the target and the writer's process, and
// truncated whatever that name led to: a link planted there emptied the file it points to.
TEST(PendingFile, LinkUnderATemporaryNameIsNeverFollowed) {
  const orvanta::test::ScratchFolder folder;
  const fs::path victim = folder.write("victim", "precious\n"), target = folder / "result";
  const fs::path link = folder / ("result.tmp-" + std::to_string(getpid()));
  fs::create_symlink(victim, link);
  {
    PendingFile file(target);
    file.stream() << "new\n";
    ASSERT_TRUE(file.written() && file.commit());
  }
  EXPECT_EQ(file_text(victim), "precious\n");
  EXPECT_EQ(file_text(target), "new\n");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_TRUE(fs::is_symlink(link)) << "a link is nobody's temporary file";
}

// A writer keeps its temporary file while it lives, whatever number its name carries: one named
// after an ended process but locked (a writer in another process namespace) stays, and one
// named after a running process but locked by nobody (a killed writer whose number was given to
// another process) goes. A killed writer's file goes at the next write of the same target.
TEST(PendingFile, AbandonedTemporaryIsOneNoWriterLocks) {
  const orvanta::test::ScratchFolder folder;
  const fs::path target = folder / "result";
  const fs::path locked = folder.write("result.tmp-" + std::to_string(ended_process()), "being");
  const fs::path unlocked = folder.write("result.tmp-" + std::to_string(getpid()), "half");
  const int held = open(locked.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  remove_abandoned_temporaries(target);
  EXPECT_TRUE(fs::exists(locked));
  EXPECT_FALSE(fs::exists(unlocked));
  close(held);
  remove_abandoned_temporaries(target);
  EXPECT_FALSE(fs::exists(locked));

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    PendingFile file(target);
    file.stream() << "being written" << std::flush;
    const char byte = 'w';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  Child writer(pid);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(temporaries_of(target).size(), 1u);
  {
    PendingFile next(target);
    next.stream() << "next\n";
    ASSERT_TRUE(next.written() && next.commit());
  }
  EXPECT_EQ(temporaries_of(target).size(), 1u) << "the running writer's file stays";
  writer.kill_now();
  {
    PendingFile after(target);
    EXPECT_EQ(temporaries_of(target).size(), 1u) << "only the new writer's own";
  }
  EXPECT_TRUE(temporaries_of(target).empty());
  EXPECT_EQ(file_text(target), "next\n");
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
