// The batch results replace the earlier pair as one set, also when a move fails or a run is
// killed in the middle of the replacement.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "batch_output.h"
#include "common/file_set.h"
#include "common/pending_file.h"
#include "common/results_folder.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvanta::common::FileSet;
using orvanta::common::ResultsFolder;
using orvanta::test::file_text;

class ResultFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_ / "sale_teorica.xyz") << "earlier field\n";
    std::ofstream(folder_ / "cubos.xyz") << "earlier cubes\n";
  }
  void expect_earlier_pair_alone() const {
    EXPECT_EQ(file_text(folder_ / "sale_teorica.xyz"), "earlier field\n");
    EXPECT_EQ(file_text(folder_ / "cubos.xyz"), "earlier cubes\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename() != ".orvanta-lock")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cubos.xyz", "sale_teorica.xyz"}));
  }
  // A process number that no process holds any more.
  static long ended_process() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return long(child);
  }
  const orvanta::test::ScratchFolder scratch_;
  const fs::path folder_ = scratch_.path();
};

// Commits that cannot complete: a staged file missing, a folder where a result belongs, a move
// that fails after the first new file is in place. Each leaves the earlier pair.
TEST_F(ResultFiles, FailedCommitLeavesTheEarlierPair) {
  const auto staged_pair = [](const FileSet& files) {
    std::ofstream(files.staged("sale_teorica.xyz")) << "new field\n";
    std::ofstream(files.staged("cubos.xyz")) << "new cubes\n";
  };
  const ResultsFolder held(folder_);
  {
    FileSet files(held, {"sale_teorica.xyz", "cubos.xyz", "missing.xyz"});
    ASSERT_TRUE(files.ready());
    staged_pair(files);
    EXPECT_EQ(files.commit()->path, folder_ / "missing.xyz");
  }
  expect_earlier_pair_alone();
  {
    // The earlier cubes cannot go aside, where a folder holds their name: the first new file,
    // already in place, is taken back.
    FileSet files(held, {"sale_teorica.xyz", "cubos.xyz"});
    staged_pair(files);
    fs::create_directories(files.staging() / "cubos.xyz.earlier" / "in the way");
    const auto failure = files.commit();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, folder_ / "cubos.xyz");
  }
  expect_earlier_pair_alone();
  {
    fs::remove(folder_ / "cubos.xyz");
    fs::create_directories(folder_ / "cubos.xyz" / "user files");
    FileSet files(held, {"sale_teorica.xyz", "cubos.xyz"});
    staged_pair(files);
    EXPECT_EQ(files.commit()->path, folder_ / "cubos.xyz");
    EXPECT_TRUE(fs::exists(folder_ / "cubos.xyz" / "user files")) << "a folder is never replaced";
    EXPECT_EQ(file_text(folder_ / "sale_teorica.xyz"), "earlier field\n");
  }
}

// A run of an earlier version (its staging folder named after its process, its journal empty)
// killed after moving the first new file in: the next start puts the earlier pair back and
// removes the half-written files of killed runs, but not those of a running writer.
TEST_F(ResultFiles, KilledRunIsUndoneAtTheNextStart) {
  std::optional<orvanta::common::PendingFile> live(folder_ / "cubos.xyz");
  live->stream() << "being written";
  const fs::path staging = folder_ / (".orvanta-staging-" + std::to_string(ended_process()));
  fs::create_directory(staging);
  std::ofstream(staging / "commit-under-way");
  fs::rename(folder_ / "sale_teorica.xyz", staging / "sale_teorica.xyz.earlier");
  std::ofstream(folder_ / "sale_teorica.xyz") << "new field\n";
  std::ofstream(staging / "cubos.xyz") << "new cubes\n";
  const std::string dead = std::to_string(ended_process());
  std::ofstream(folder_ / ("cubos.xyz.tmp-" + dead)) << "half";
  std::ofstream(folder_ / ("sale_teorica.xyz.tmp-" + dead)) << "half";

  orvanta::batch::recover_abandoned_results(folder_);
  const auto temporaries = std::count_if(
      fs::directory_iterator(folder_), fs::directory_iterator(), [](const auto& entry) {
        return entry.path().filename().string().find(".tmp-") != std::string::npos;
      });
  EXPECT_EQ(temporaries, 1) << "the running writer's file stays";
  live.reset();
  expect_earlier_pair_alone();
}

// A staging folder of a killed run without the journal never began its moves: it goes, and the
// results stay as they are.
TEST_F(ResultFiles, KilledRunBeforeItsCommitIsRemoved) {
  const fs::path staging = folder_ / (".orvanta-staging-" + std::to_string(ended_process()));
  fs::create_directory(staging);
  std::ofstream(staging / "cubos.xyz") << "new cubes\n";
  orvanta::batch::recover_abandoned_results(folder_);
  expect_earlier_pair_alone();
}

// While another run holds the folder, its staging folder stays whatever process number its name
// carries (the holder may run in another process namespace, where numbers mean other
// processes), and a run that comes to write there writes nothing and says so.
TEST_F(ResultFiles, FolderHeldByAnotherRunIsLeftAlone) {
  const ResultsFolder other(folder_);
  ASSERT_TRUE(other.held());
  const fs::path staging = folder_ / (".orvanta-staging-" + std::to_string(ended_process()));
  fs::create_directory(staging);
  std::ofstream(staging / "cubos.xyz") << "new cubes\n";
  orvanta::batch::recover_abandoned_results(folder_);
  EXPECT_TRUE(fs::exists(staging / "cubos.xyz"));

  orvanta::batch::BatchResult result;
  result.mesh = orvanta::model::mesh_of_grid(orvanta::batch::kBatchGrid);
  result.density.assign(150, 100.0);
  result.field = {1.0};
  const orvanta::batch::Observation station{1, 2, 3};
  const std::string refusal = orvanta::batch::write_results(folder_, {&station, 1}, result);
  EXPECT_NE(refusal.find("a pasta \"" + folder_.string() + "\" está em uso por outra execução"),
            std::string::npos)
      << refusal;
  fs::remove_all(staging);
  expect_earlier_pair_alone();
}

TEST_F(ResultFiles, ResultThatIsNotFiniteIsNeverWritten) {
  orvanta::batch::BatchResult result;
  result.mesh = orvanta::model::mesh_of_grid(orvanta::batch::kBatchGrid);
  result.density.assign(150, 100.0);
  result.density[7] = std::numeric_limits<double>::quiet_NaN();
  result.field = {1.0};
  const orvanta::batch::Observation station{1, 2, 3};
  EXPECT_NE(orvanta::batch::write_results(folder_, {&station, 1}, result).find("não é finito"),
            std::string::npos);
  result.density[7] = 0;
  result.field[0] = std::numeric_limits<double>::infinity();
  EXPECT_NE(orvanta::batch::write_results(folder_, {&station, 1}, result).find("não é finito"),
            std::string::npos);
  expect_earlier_pair_alone();
}

}  // namespace
