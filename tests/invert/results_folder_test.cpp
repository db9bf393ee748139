// orvanta_invert's output folder under runs that fail, are killed or run at once: it always
// holds one complete set of results, a run that ends short of its answer leaves them and puts
// its own files in "unfinished", a run that finds the folder in use writes nothing there, and no
// file is opened through a link planted in it. Runs that are interrupted are processes of their
// own (interrupted_invert), which stop or end themselves at a chosen rename.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "invert/invert_program.h"
#include "scratch_folder.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvanta::test::file_text;

const std::vector<std::string> kResultFiles = {"mesh.msh",        "density.den", "model.vtr",
                                               "model.csv",       "data.csv",    "data.grv",
                                               "convergence.csv", "summary.txt"};

// Ways to run on one survey whose files differ from each other's in every file (the mesh and
// the uncertainties differ): two complete, two that stop above their target, the bounds being
// far too narrow for the anomaly.
struct RunKind {
  std::string name;
  std::vector<std::string> flags;
  bool completes;
};
const RunKind kCompleteA{"complete A", {"--cell", "1", "--max-iterations", "2"}, true};
const RunKind kCompleteB{
    "complete B", {"--cell", "2", "--max-iterations", "2", "--uncertainty", "0.06"}, true};
const RunKind kUnfinishedA{"unfinished A", {"--cell", "1", "--bounds", "0,1"}, false};
const RunKind kUnfinishedB{
    "unfinished B", {"--cell", "2", "--bounds", "0,1", "--uncertainty", "0.06"}, false};

// What two runs of one kind write differently: the times, the memory free, the folder.
std::string comparable(const std::string& name, const std::string& text) {
  if (name != "summary.txt") return text;
  std::string kept;
  for (const auto& line : orvanta::test::lines_of(text))
    if (line.rfind("  time", 0) != 0 && line.rfind("  sensitivity", 0) != 0 &&
        line.rfind("  storage chosen", 0) != 0 && line.rfind("  files in", 0) != 0)
      kept += line + '\n';
  return kept;
}

using SetTexts = std::map<std::string, std::string>;  // file name -> comparable text

SetTexts texts_in(const fs::path& folder) {
  SetTexts texts;
  for (const auto& name : kResultFiles)
    if (fs::exists(folder / name)) texts[name] = comparable(name, file_text(folder / name));
  return texts;
}

struct Outcome {
  int status = 0;
  std::string out, err;
};

// A waited-for process: its wait status.
int wait_for(pid_t pid, int options = 0) {
  int status = 0;
  while (waitpid(pid, &status, options) < 0 && errno == EINTR) {
  }
  return status;
}

class OutputFolder : public ::testing::Test {
 protected:
  // A smooth anomaly of 5 mGal over 36 stations 2 km apart.
  void SetUp() override {
    std::ofstream stations(survey_);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        const double x = 2 * i + 1, y = 2 * j + 1;
        stations << x << ' ' << y << ' '
                 << 5 * std::exp(-((x - 6) * (x - 6) + (y - 6) * (y - 6)) / 20) << '\n';
      }
  }

  std::vector<std::string> arguments(const RunKind& kind, const fs::path& out) const {
    std::vector<std::string> args = {
        survey_.string(), "--depth",   "3", "--padding", "1",     "--storage",
        "double",         "--threads", "1", "--quiet",   "--out", out.string()};
    args.insert(args.end(), kind.flags.begin(), kind.flags.end());
    return args;
  }
  // A run that fails on its input, once it has held the folder.
  std::vector<std::string> bad_input(const fs::path& out) const {
    return {(dir_ / "missing.xyz").string(), "--out", out.string()};
  }

  // Starts interrupted_invert with `args` and the environment setting `interruption` (none when
  // empty); its output goes to a log file.
  pid_t start(const std::vector<std::string>& args, const std::string& interruption = "") const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir_ / "child.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> words = {ORVANTA_INTERRUPTED_INVERT};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e) settings.emplace_back(*e);
    if (!interruption.empty()) settings.push_back(interruption);
    std::vector<char*> envp;
    for (auto& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  int run_to_end(const std::vector<std::string>& args, const std::string& interruption = "") const {
    return wait_for(start(args, interruption));
  }

  // The files of every kind, written by undisturbed runs.
  void write_references() {
    for (const RunKind* kind : {&kCompleteA, &kCompleteB, &kUnfinishedA, &kUnfinishedB}) {
      const fs::path folder = dir_ / "references" / kind->name;
      fs::create_directories(folder);
      const int status = run_to_end(arguments(*kind, folder));
      ASSERT_TRUE(WIFEXITED(status)) << kind->name;
      ASSERT_EQ(WEXITSTATUS(status), kind->completes ? 0 : 1) << file_text(dir_ / "child.log");
      reference_folders_[kind->name] = kind->completes ? folder : folder / "unfinished";
      references_[kind->name] = texts_in(reference_folders_[kind->name]);
      ASSERT_EQ(references_[kind->name].size(), kResultFiles.size()) << kind->name;
    }
    for (const auto& name : kResultFiles) {
      ASSERT_NE(references_[kCompleteA.name][name], references_[kCompleteB.name][name]) << name;
      ASSERT_NE(references_[kUnfinishedA.name][name], references_[kUnfinishedB.name][name]) << name;
    }
  }

  // Which kind wrote every result file in `folder`: "none" when it holds none of them, and a
  // list of the files and of the kinds that could have written each when it is no one set.
  std::string set_in(const fs::path& folder) const {
    const SetTexts texts = texts_in(folder);
    if (texts.empty()) return "none";
    for (const auto& [kind, reference] : references_)
      if (texts == reference) return kind;
    std::string mixed = "a mixed or incomplete set:";
    for (const auto& name : kResultFiles) {
      mixed += ' ' + name + " (";
      if (!texts.contains(name)) mixed += "missing";
      for (const auto& [kind, reference] : references_)
        if (texts.contains(name) && reference.at(name) == texts.at(name)) mixed += kind + ' ';
      mixed += ')';
    }
    return mixed;
  }

  // Puts the files of `kind` ("none" for none) into `folder`, as a finished run leaves them.
  void place(const std::string& kind, const fs::path& folder) const {
    if (kind == "none") return;
    fs::create_directories(folder);
    for (const auto& name : kResultFiles)
      fs::copy_file(reference_folders_.at(kind) / name, folder / name,
                    fs::copy_options::overwrite_existing);
  }

  // What other runs left in the folder: staging folders, temporary files.
  static std::vector<std::string> leftovers(const fs::path& out) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".orvanta-staging-", 0) == 0 || name.find(".tmp-") != std::string::npos)
        found.push_back(entry.path().string());
    }
    return found;
  }

  const orvanta::test::ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
  const fs::path survey_ = dir_ / "bump.xyz";
  std::map<std::string, SetTexts> references_;
  std::map<std::string, fs::path> reference_folders_;
};

Outcome invert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Outcome r;
  r.status = orvanta::invert::run_invert_program(args, out, err, std::uint64_t(1) << 32);
  r.out = out.str(), r.err = err.str();
  return r;
}

// A link planted in the output folder under a name the program uses is never followed: the
// file it points to stays as it was, and a link where the lock file belongs refuses the run.
TEST_F(OutputFolder, LinkInTheOutputFolderNeverEmptiesTheFileItPointsTo) {
  struct Case {
    std::string link;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {".orvanta_write_probe", 0, ""},
      {".orvanta-lock", 1, "cannot be locked"},
  };
  for (const auto& c : cases) {
    const fs::path out = dir_ / ("out" + c.link), victim = dir_ / ("victim" + c.link);
    fs::create_directories(out);
    std::ofstream(victim) << "precious\n";
    fs::create_symlink(victim, out / c.link);
    const Outcome r = invert(arguments(kCompleteA, out));
    EXPECT_EQ(r.status, c.status) << c.link << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(file_text(victim), "precious\n") << c.link;
    EXPECT_TRUE(fs::is_symlink(out / c.link)) << c.link;
  }
}

// A run ending short of its answer leaves the complete results as they were and writes its own
// files as a set of their own in "unfinished", saying so; complete results replace them.
TEST_F(OutputFolder, RunShortOfItsAnswerLeavesTheCompleteResults) {
  const fs::path out = dir_ / "out";
  const Outcome complete = invert(arguments(kCompleteA, out));
  ASSERT_EQ(complete.status, 0) << complete.err;
  std::map<std::string, std::string> before;
  for (const auto& name : kResultFiles) before[name] = file_text(out / name);

  for (const RunKind* kind : {&kUnfinishedA, &kUnfinishedB}) {
    const Outcome r = invert(arguments(*kind, out));
    EXPECT_EQ(r.status, 1) << kind->name << r.err;
    const std::string where = (out / "unfinished").string();
    EXPECT_NE(r.err.find("its files are in " + where + ", and the results in " + out.string() +
                         " are left as they were"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("files in        " + where), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NOT complete"), std::string::npos) << r.out;
    for (const auto& name : kResultFiles)
      EXPECT_EQ(file_text(out / name), before[name]) << kind->name << ": " << name;
    EXPECT_EQ(file_text(out / "unfinished" / "summary.txt"), r.out) << kind->name;
    for (const auto& name : kResultFiles)
      EXPECT_TRUE(fs::is_regular_file(out / "unfinished" / name)) << name;
  }

  const Outcome replaced = invert(arguments(kCompleteB, out));
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(file_text(out / "summary.txt"), replaced.out);
  EXPECT_FALSE(fs::exists(out / "unfinished")) << "the complete results outdate them";
  EXPECT_EQ(leftovers(out), std::vector<std::string>{});
}

// A run that finds the folder held by another (stopped in the middle of replacing its files)
// is refused, naming the folder, and changes nothing there; the other then ends with its own
// set whole.
TEST_F(OutputFolder, SecondRunIntoOneFolderIsRefusedAndNothingIsMixed) {
  ASSERT_NO_FATAL_FAILURE(write_references());
  const fs::path out = dir_ / "out";
  place(kCompleteA.name, out);
  const pid_t first = start(arguments(kCompleteB, out),
                            "ORVANTA_STOP_AT_RENAME_TO=" + (out / "model.csv").string());
  const int stopped = wait_for(first, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped)) << file_text(dir_ / "child.log");

  std::vector<std::string> listing;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    listing.push_back(entry.path().string() + ' ' +
                      std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  for (const RunKind* kind : {&kCompleteA, &kUnfinishedA}) {
    const Outcome second = invert(arguments(*kind, out));
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find(out.string() + ": the output folder is in use by another run"),
              std::string::npos)
        << second.err;
  }
  const Outcome bad = invert(bad_input(out));
  EXPECT_NE(bad.err.find("in use by another run"), std::string::npos) << bad.err;
  std::vector<std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    after.push_back(entry.path().string() + ' ' +
                    std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  EXPECT_EQ(after, listing);

  kill(first, SIGCONT);
  const int ended = wait_for(first);
  ASSERT_TRUE(WIFEXITED(ended));
  EXPECT_EQ(WEXITSTATUS(ended), 0) << file_text(dir_ / "child.log");
  EXPECT_EQ(set_in(out), kCompleteB.name);
  EXPECT_EQ(leftovers(out), std::vector<std::string>{});
}

// Runs killed (kill -9) before each of their renames in turn, each followed by a run that fails
// on its input: each time, the folder holds exactly one complete set, the earlier or the new
// one, and "unfinished" likewise, and nothing else that runs leave. The undoing can be killed
// too: after the run killed with the most moves to undo, each later run is killed after one
// rename more, until one completes the undoing.
TEST_F(OutputFolder, KilledRunsLeaveOneCompleteSetWhereverTheyWereKilled) {
  ASSERT_NO_FATAL_FAILURE(write_references());
  struct Step {
    std::string complete, unfinished;  // what the folder holds before
    const RunKind* run;
  };
  const Step steps[] = {
      {"none", "none", &kCompleteA},
      {kCompleteA.name, "none", &kCompleteB},
      {kCompleteA.name, "none", &kUnfinishedA},
      {kCompleteA.name, kUnfinishedA.name, &kUnfinishedB},
      {kCompleteA.name, kUnfinishedA.name, &kCompleteB},
  };
  const fs::path out = dir_ / "out";
  int kills = 0, inside_commits = 0, undoings_killed = 0, kept = 0, replaced = 0;

  // Whether the step's run was killed before its n-th rename, rather than ending first.
  const auto killed_at = [&](const Step& step, int n) {
    fs::remove_all(out);
    fs::create_directories(out);
    place(step.complete, out);
    place(step.unfinished, out / "unfinished");
    const int status =
        run_to_end(arguments(*step.run, out), "ORVANTA_KILL_AT_RENAME=" + std::to_string(n));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
      ++kills;
      return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (step.run->completes ? 0 : 1))
        << file_text(dir_ / "child.log");
    return false;
  };
  const auto commit_under_way = [&] {
    for (const auto& entry : fs::directory_iterator(out))
      if (fs::exists(entry.path() / "commit-under-way")) return true;
    return false;
  };
  const auto next_runs = [&](bool killed_after_each_rename) {
    for (int m = 0; m < 100; ++m) {
      const int next =
          run_to_end(bad_input(out), killed_after_each_rename ? "ORVANTA_KILL_AT_RENAME=2" : "");
      if (!WIFSIGNALED(next)) {
        EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 1);
        EXPECT_NE(file_text(dir_ / "child.log").find("missing.xyz"), std::string::npos);
        return;
      }
      ++undoings_killed;
    }
    ADD_FAILURE() << "the undoing never ends";
  };
  const auto expect_one_set_each = [&](const Step& step, const std::string& context) {
    const std::string complete = set_in(out), unfinished = set_in(out / "unfinished");
    const std::string& changed = step.run->completes ? complete : unfinished;
    replaced += changed == step.run->name;
    kept += changed != step.run->name;
    if (step.run->completes) {
      EXPECT_TRUE(complete == step.complete || complete == step.run->name)
          << context << ": " << complete;
      // The complete set outdates the unfinished one only once it is in place.
      EXPECT_TRUE(unfinished == step.unfinished ||
                  (unfinished == "none" && complete == step.run->name))
          << context << ": " << unfinished;
    } else {
      EXPECT_EQ(complete, step.complete) << context;
      EXPECT_TRUE(unfinished == step.unfinished || unfinished == step.run->name)
          << context << ": " << unfinished;
    }
    EXPECT_EQ(leftovers(out), std::vector<std::string>{}) << context;
  };

  for (const auto& step : steps) {
    const std::string name = step.run->name + " killed at rename ";
    int last_inside_commit = 0;
    for (int n = 1; killed_at(step, n); ++n) {
      if (commit_under_way()) ++inside_commits, last_inside_commit = n;
      next_runs(false);
      expect_one_set_each(step, name + std::to_string(n));
    }
    ASSERT_GT(last_inside_commit, 0) << step.run->name;
    ASSERT_TRUE(killed_at(step, last_inside_commit));
    ++inside_commits;
    next_runs(true);
    expect_one_set_each(step, name + std::to_string(last_inside_commit) + ", undoing killed");
  }
  const std::string figures =
      std::to_string(kills) + " runs killed, " + std::to_string(inside_commits) +
      " of them inside a commit; " + std::to_string(undoings_killed) +
      " later runs killed while undoing; the earlier set kept " + std::to_string(kept) +
      " times, the new one in place " + std::to_string(replaced) + " times";
  RecordProperty("figures", figures);
  std::cout << "kill -9: " << figures << '\n';
}

}  // namespace
