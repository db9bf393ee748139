// One inversion shared among the ranks of an MPI job: run by ctest under mpirun with 2 and 3
// ranks. Every rank runs every test; only rank 0 prints, and the job fails when any rank does.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

#include "distributed/mpi_group.h"
#include "inversion/regularised_inversion.h"
#include "invert/invert_program.h"
#include "prism/prism_kernel.h"
#include "two_blocks.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanta;
using inversion::InversionSettings;
using inversion::SingleProcess;
using inversion::Storage;

const distributed::MpiGroup& group() {
  static const distributed::MpiGroup g;
  return g;
}

// The largest difference over the largest value.
double relative_difference(std::span<const double> a, std::span<const double> b) {
  double difference = 0, largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference = std::max(difference, std::abs(a[i] - b[i]));
    largest = std::max(largest, std::abs(b[i]));
  }
  return difference / largest;
}

// 143 stations, so that the ranks hold blocks of different sizes.
const inversion::testing::TwoBlocks& survey_case() {
  static const auto t = [] {
    auto c = inversion::testing::two_blocks(12, 6, 0.1, 21);
    c.survey.stations.pop_back();
    return c;
  }();
  return t;
}

TEST(DistributedInversion, EveryRankCountGivesTheModelOfOneProcess) {
  const auto& t = survey_case();
  for (const Storage storage : {Storage::dense_double, Storage::dense_float, Storage::wavelet}) {
    InversionSettings s;
    s.storage = storage;
    s.lower = -150, s.upper = 350;
    s.threads = 1;
    const auto alone = inversion::invert(t.survey, t.truth.mesh, s, {}, {}, SingleProcess());
    const auto shared = inversion::invert(t.survey, t.truth.mesh, s, {}, {}, group());
    EXPECT_EQ(shared.outcome.rule, alone.outcome.rule);
    ASSERT_EQ(shared.history.size(), alone.history.size());
    EXPECT_LT(relative_difference(shared.model.density, alone.model.density), 1e-10)
        << int(storage);
    EXPECT_LT(relative_difference(shared.predicted, alone.predicted), 1e-10) << int(storage);
    EXPECT_EQ(shared.storage.kept, alone.storage.kept);
  }
}

TEST(DistributedInversion, ARankThatFailsEndsTheRunOnEveryRank) {
  const auto& t = survey_case();
  // Room for the smallest block of rows only: the ranks holding one row more fail to build.
  InversionSettings s;
  s.storage = Storage::dense_double;
  s.threads = 1;
  const std::size_t smallest =
      inversion::rows_of(t.survey.stations.size(), group().size() - 1, group().size()).count;
  s.byte_limit = inversion::sensitivity_bytes(smallest, t.truth.mesh.cell_count(), s.storage);
  try {
    inversion::invert(t.survey, t.truth.mesh, s, {}, {}, group());
    ADD_FAILURE() << "the run went on";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("process 0 of " + std::to_string(group().size())),
              std::string::npos)
        << e.what();
  }
  // Any one rank failing alone is heard by all, with its own message.
  const int last = group().size() - 1;
  try {
    group().agree(group().rank() == last ? "cannot allocate" : "");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot allocate");
  }
}

// The whole program: rank 0 reads and writes, every rank computes, and the files equal those of
// one process.
TEST(DistributedProgram, RunsOnceWritesOnceAndMatchesOneProcess) {
  // A folder of rank 0's own, named to every rank.
  std::string folder;
  if (group().rank() == 0) {
    std::string name = (fs::temp_directory_path() / "orvanta_distributed_XXXXXX").string();
    folder = ::mkdtemp(name.data());
  }
  group().broadcast(folder);
  const fs::path dir = folder;
  std::string survey = (dir / "block.xyz").string();
  if (group().rank() == 0) {
    std::ofstream out(survey);
    out.precision(10);
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 13; ++j)
        out << i + 0.5 << ' ' << j + 0.5 << ' '
            << 400 * paralelepipedo_grav(i + 0.5, j + 0.5, 0.0, 4, 5, 1, 6, 7, 2) << '\n';
  }
  MPI_Barrier(MPI_COMM_WORLD);
  const std::vector<std::string> common = {survey,          "--cell",  "1",         "--depth",
                                           "4",             "--padding", "2",       "--threads",
                                           "1",             "--uncertainty", "0.05", "--quiet"};
  auto run = [&](const std::string& out, const std::vector<std::string>& extra,
                 const invert::ProcessGroup& g, std::string& printed, std::string& errors) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--out", (dir / out).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream o, e;
    const int status = invert::run_invert_program(args, o, e, std::uint64_t(1) << 32, g);
    printed = o.str(), errors = e.str();
    return status;
  };
  for (const std::string storage : {"double", "wavelet"}) {
    std::string printed, errors;
    const int status = run("shared_" + storage, {"--storage", storage}, group(), printed, errors);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(printed.empty(), group().rank() != 0);
    MPI_Barrier(MPI_COMM_WORLD);
    if (group().rank() == 0) {
      const int alone = run("alone_" + storage, {"--storage", storage}, invert::LoneProcess(),
                            printed, errors);
      ASSERT_EQ(alone, 0) << errors;
      auto densities = [&](const std::string& run_folder) {
        std::ifstream in(dir / run_folder / "model.csv");
        // The density is the last column; the lines of units and names have no number there.
        std::vector<double> values;
        for (std::string line; std::getline(in, line);) {
          const std::string last = line.substr(line.rfind(',') + 1);
          char* end = nullptr;
          const double v = std::strtod(last.c_str(), &end);
          if (end != last.c_str() && *end == '\0') values.push_back(v);
        }
        return values;
      };
      const auto a = densities("shared_" + storage), b = densities("alone_" + storage);
      ASSERT_EQ(a.size(), b.size());
      ASSERT_FALSE(a.empty());
      EXPECT_LT(relative_difference(a, b), 1e-9) << storage;  // the file's 10 digits
    }
  }
  // A refusal is printed once and ends every rank with the same status.
  std::string printed, errors;
  const int missing = run("missing", {"--storage", "double", "--reference", (dir / "no.den").string()},
                          group(), printed, errors);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(errors.find("no.den") != std::string::npos, group().rank() == 0) << errors;
  MPI_Barrier(MPI_COMM_WORLD);
  if (group().rank() == 0) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const orvanta::distributed::MpiSession session(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (group().rank() != 0) {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
  }
  const int mine = RUN_ALL_TESTS();
  int worst = 0;
  MPI_Allreduce(&mine, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  return worst;
}
