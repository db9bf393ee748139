// orvanta_invert as a user runs it: options, parameter files, refusals, and a whole run on a
// small synthetic survey.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "invert/invert_program.h"
#include "prism/prism_kernel.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvanta::invert::run_invert_program;
using orvanta::test::file_text;

constexpr std::uint64_t kPlentyOfMemory = std::uint64_t(1) << 32;

struct Outcome {
  int status = 0;
  std::string out, err;
};

Outcome invert(std::vector<std::string> args, std::uint64_t memory = kPlentyOfMemory) {
  std::ostringstream out, err;
  Outcome r;
  r.status = run_invert_program(args, out, err, memory);
  r.out = out.str(), r.err = err.str();
  return r;
}

class InvertProgram : public ::testing::Test {
 protected:
  // Stations on a 12 x 12 lattice 1 km apart over a 2 x 2 x 1 km block of +400 kg/m^3 whose
  // top lies 1 km down, with Gaussian noise of 0.05 mGal: a survey with a known answer.
  fs::path block_survey() const {
    const fs::path path = dir_ / "block.xyz";
    std::ofstream out(path);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    out.precision(10);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        const double x = i + 0.5, y = j + 0.5;
        const double g = 400 * paralelepipedo_grav(x, y, 0.0, 5, 5, 1, 7, 7, 2);
        out << x << ' ' << y << ' ' << g + noise(rng) << '\n';
      }
    return path;
  }

  const orvanta::test::ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(InvertProgram, HelpListsEveryOptionWithItsUnit) {
  const Outcome r = invert({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* flag :
       {"--config",          "--write-config", "--out",     "--mesh",       "--cell",
        "--depth",           "--padding",      "--columns", "--geographic", "--crs",
        "--height-units",    "--uncertainty",  "--bounds",  "--reference",  "--alphas",
        "--depth-weighting", "--norms",        "--chi2",    "--beta",       "--max-iterations",
        "--threads",         "--quiet"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
  for (const char* unit : {"km", "mGal", "kg/m^3"}) EXPECT_NE(r.out.find(unit), std::string::npos);
}

TEST_F(InvertProgram, WrittenParametersReadBackAndFlagsOverrideThem) {
  const auto first = (dir_ / "first.toml").string(), second = (dir_ / "second.toml").string();
  ASSERT_EQ(invert({"--write-config", first, "--bounds", "-300,250", "--chi2", "1.5",
                    "--depth-weighting", "off"})
                .status,
            0);
  ASSERT_EQ(invert({"--config", first, "--chi2", "2", "--write-config", second}).status, 0);
  const std::string text = file_text(second);
  EXPECT_NE(text.find("bounds = [ -300.0, 250.0 ]"), std::string::npos) << text;
  EXPECT_NE(text.find("depth-weighting = 'off'"), std::string::npos) << text;
  EXPECT_NE(text.find("chi2 = 2.0"), std::string::npos) << text;
}

TEST_F(InvertProgram, RefusesBadInputNamingIt) {
  const std::string survey = block_survey().string();
  const std::string under_file = (dir_ / "block.xyz" / "out").string();
  {
    std::ofstream(dir_ / "bad.toml") << "chi2 = \n";
    std::ofstream(dir_ / "unknown.toml") << "bonds = [1, 2]\n";
  }
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{(dir_ / "missing.xyz").string()}, 1, "missing.xyz"},
      {{survey, "--reference", (dir_ / "missing.den").string()}, 1, "missing.den"},
      {{survey, "--bounds", "300,-300"}, 2, "bound"},
      {{survey, "--bounds", "-300,abc"}, 2, "--bounds: \"abc\" is not a number"},
      {{survey, "--uncertainty", "0,0"},
       2,
       "block.xyz:1 (value -0.00322405 mGal), the uncertainty 0 mGal is not positive"},
      {{survey, "--uncertainty", "-1"}, 2, "cannot be negative"},
      {{survey, "--norms", "3,2,2,2"}, 2, "norm"},
      {{survey, "--alphas", "1,1,1"}, 2, "--alphas: expected 4 numbers"},
      {{survey, "--depth-weighting", "deep"}, 2, "--depth-weighting"},
      {{survey, "--height-units", "ft"}, 2, "height-units"},
      {{survey, "--out", under_file}, 1, "output folder"},
      {{survey, "--config", (dir_ / "bad.toml").string()}, 2, "line 1"},
      {{survey, "--config", (dir_ / "unknown.toml").string()},
       2,
       "unknown.toml: line 1: unknown key \"bonds\"; the keys are the long options without "
       "their dashes"},
      {{}, 2, "STATIONS"},
  };
  for (const auto& c : cases) {
    const Outcome r = invert(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ' ' << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("summary"), std::string::npos);
  }
}

// Values that once ran to "result complete" with inf or NaN in the files, or aborted, are
// refused before the run with their limits; a run whose numbers still overflow fails.
TEST_F(InvertProgram, ValuesBeyondTheirLimitsAreRefusedAndNothingIsWritten) {
  const std::string survey = block_survey().string();
  const auto file = [&](const char* name, const char* text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  };
  const std::string huge_value = file("huge.grv", "2\n0 0 0 1 0.1\n500 0 0 -1e308 0.1\n");
  const std::string fuzzed_value = file("fuzzed.grv", "1\n0 0 0 -3.4e203\n");
  const std::string tiny_cells = file("tiny.msh", "2 2 2\n-1 -1 0\n2*1e-300\n2*1e-300\n2*1e-300\n");
  const std::string no_count = file("no_count.grv", "500 500 0 1.5 0.05\n1500 500 0 2.5 0.05\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{survey, "--uncertainty", "1e-320"},
       2,
       "the uncertainty 1e-320 mGal is finer than the finest allowed, 1e-06 mGal"},
      {{survey, "--uncertainty", "1e-200,0"}, 2, "block.xyz:1 (value"},
      {{survey, "--reference", "1e308"}, 2, "--reference: 1e+308 kg/m^3 lies beyond the limit"},
      {{survey, "--bounds", "-1e308,1e308"}, 2, "--bounds: -1e+308 kg/m^3 lies beyond"},
      {{huge_value}, 1, "huge.grv:3: the value -1e+308 mGal lies beyond the limit of ±10000000"},
      {{fuzzed_value}, 1, "fuzzed.grv:2: the value -3.4e+203 mGal"},
      {{survey, "--mesh", tiny_cells}, 1, "tiny.msh: a cell width along x, 1e-303 km, is below"},
      {{no_count}, 1, "no_count.grv:1: 5 numbers where an .xyz station holds three"},
      {{survey, "--cell", "8e-6"},
       2,
       "1375010 cells along x (1375000 of 8e-06 km over 11 km, and the padding), more than the "
       "1000000 a mesh may have along one axis"},
      {{survey, "--cell", "0.001"}, 2, "cells, more than the 4294967296 a mesh may hold"},
      {{survey, "--depth", "1e12"}, 2, "--depth 1e+12: give a depth from 0"},
      {{survey, "--depth", "-5"}, 2, "--depth -5: give a depth from 0"},
      {{survey, "--depth", "nan"}, 2, "--depth nan: give a depth from 0"},
      {{survey, "--padding", "60"}, 2, "--padding 60: give from 0 to 30 cells"},
      {{survey, "--threads", "2147483647"}, 2, "threads must lie from 0 (all cores) to 1024"},
      {{survey, "--alphas", "1e308,1,1,1", "--cell", "1", "--padding", "2"},
       1,
       "phi_m = -nan at beta"},
  };
  int run = 0;
  for (const auto& c : cases) {
    const fs::path out = dir_ / ("limits" + std::to_string(run++));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", out.string(), "--quiet"});
    const Outcome r = invert(args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ' ' << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << '\n' << r.err;
    EXPECT_EQ(r.out.find("complete"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(out / "model.vtr")) << c.says;
  }
}

// Options that a run would have ignored without a word are refused, saying why.
TEST_F(InvertProgram, OptionsThatWouldBeIgnoredAreRefused) {
  const std::string survey = block_survey().string();
  const std::string grv = (dir_ / "stations.grv").string();
  const std::string config = (dir_ / "empty_bounds.toml").string();
  std::ofstream(grv) << "1\n0 0 0 1 0.1\n";
  std::ofstream(config) << "chi2 = 1.5\nbounds = []\n";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{survey, "--crs", "EPSG:32735"},
       "--crs names the projection of longitude and latitude: give "
       "--geographic too"},
      {{survey, "--columns", "value=gz"}, "block.xyz has none (its first line is an .xyz station"},
      {{grv, "--columns", "sigma=err"}, "stations.grv is a UBC-GIF observation file"},
      {{survey, "--bounds", ""}, "--bounds: an empty value; leave the option out for its default"},
      {{survey, "--config", config}, "--bounds: an empty value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", (dir_ / "ignored").string()});
    const Outcome r = invert(args);
    EXPECT_EQ(r.status, 2) << c.says << '\n' << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << '\n' << r.err;
  }
}

// A parameter file is read only up to a size any parameter file keeps far below, so that a
// large file or an endless device takes no memory.
TEST_F(InvertProgram, ParameterFileBeyondItsSizeIsRefusedUnread) {
  const fs::path big = dir_ / "big.toml";
  {
    std::ofstream out(big);
    out << "chi2 = 1.0\n" << std::string(2 << 20, '#') << '\n';
  }
  for (const std::string& path : {big.string(), std::string("/dev/zero")}) {
    const Outcome r = invert({"--config", path, block_survey().string()});
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.err.find("--config " + path + ": holds more than 1048576 bytes"), std::string::npos)
        << r.err;
  }
}

// The memory cap is held before anything is built: compressing rows of this mesh holds more
// than 10 MB at once, said from the cell count alone (once 16 full rows were built and
// compressed first, 3.1 GB of them on a mesh of 5e7 cells).
TEST_F(InvertProgram, MemoryCapIsHeldBeforeAnythingIsBuilt) {
  const Outcome r = invert({block_survey().string(), "--cell", "0.1", "--memory", "10M", "--out",
                            (dir_ / "capped").string()});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("x 864000 cells needs 497.7 MB even in single precision; compressing its "
                       "rows holds"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("and 10.0 MB allowed by --memory"), std::string::npos) << r.err;
}

// One mistyped coordinate once built a mesh a thousand times too large without a word: the
// station is named, with its file and line, before anything else is said, even when the mesh
// over it is refused.
TEST_F(InvertProgram, StationFarOutsideTheOthersIsNamed) {
  const fs::path stray = dir_ / "stray.xyz";
  fs::copy_file(block_survey(), stray);
  std::ofstream(stray, std::ios::app) << "52.27 3.1 0.5\n";
  const Outcome r = invert({stray.string(), "--cell", "0.001", "--out", (dir_ / "stray").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cells, more than the 4294967296 a mesh may hold"), std::string::npos);
  EXPECT_EQ(r.err.find("orvanta_invert: warning: " + stray.string() +
                       ":145: the station at x 52.27, y 3.1 km lies far outside the others (most "
                       "lie within x 1.5 to 10.5, y 1.5 to 10.5 km): is a coordinate mistyped?"),
            0u)
      << r.err;
}

// The storage follows the memory: dense double while it takes at most half, dense float while
// it fits, compressed rows beyond, and a refusal with the figures when even those do not fit
// (whether the limit is what is free or a --memory cap).
TEST_F(InvertProgram, StorageFollowsTheMemoryAndRefusesWhatDoesNotFit) {
  // 144 stations over 15 x 15 x 6 cells: 1.6 MB in double precision.
  const std::vector<std::string> mesh = {"--cell", "1", "--depth", "4", "--padding", "2",
                                         "--uncertainty", "0.05"};
  struct Case {
    std::uint64_t free;
    std::vector<std::string> flags;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {kPlentyOfMemory, {}, 0, "dense, double precision: 1.6 MB, at most half"},
      {2'000'000, {}, 0, "dense, single precision: 777.6 kB"},
      {kPlentyOfMemory, {"--memory", "1M"}, 0, "single precision"},
      {kPlentyOfMemory, {"--memory", "0.7M", "--accuracy", "0.05"}, 0,
       "wavelet-compressed rows at accuracy 0.05"},
      {kPlentyOfMemory, {"--storage", "wavelet"}, 0, "as asked (--storage wavelet)"},
      {kPlentyOfMemory, {"--memory", "20k"}, 2, "allowed by --memory"},
      {50'000, {}, 2, "50.0 kB free"},
      {kPlentyOfMemory, {"--storage", "double", "--memory", "1M"}, 2, "--storage double"},
      {kPlentyOfMemory, {"--memory", "lots"}, 2, "--memory: \"lots\" is not an amount"},
      {kPlentyOfMemory, {"--accuracy", "1.5"}, 2, "--accuracy"},
  };
  int run = 0;
  for (const auto& c : cases) {
    const fs::path out = dir_ / ("o" + std::to_string(run++));
    std::vector<std::string> args = {block_survey().string(), "--out", out.string()};
    args.insert(args.end(), mesh.begin(), mesh.end());
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Outcome r = invert(args, c.free);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << '\n' << r.err;
    if (c.status == 2 && c.says.find("--") == std::string::npos) {
      EXPECT_NE(r.err.find("stations x"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(out / "model.vtr"));
    }
    if (r.status == 0 && r.err.find("wavelet") != std::string::npos) {
      // The summary says how far the compressed product was from the exact one.
      EXPECT_NE(r.out.find("compression "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("% rms on the model found"), std::string::npos) << r.out;
    }
  }
}

TEST_F(InvertProgram, SyntheticRunReachesItsTargetAndWritesEveryFile) {
  const fs::path out = dir_ / "result";
  const Outcome r =
      invert({block_survey().string(), "--cell", "1", "--depth", "4", "--padding", "2",
              "--uncertainty", "0.05", "--bounds", "-100,600", "--out", out.string(), "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_NE(r.out.find("target misfit"), std::string::npos) << r.out;
  for (const char* name : {"mesh.msh", "density.den", "model.vtr", "model.csv", "data.csv",
                           "data.grv", "convergence.csv", "summary.txt"})
    EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
  EXPECT_EQ(file_text(out / "summary.txt"), r.out);
  const auto data_lines = orvanta::test::lines_of(file_text(out / "data.csv"));
  ASSERT_GE(data_lines.size(), 144u);

  // The UBC-GIF pair it wrote serves as mesh and reference model of the next run.
  const Outcome reused =
      invert({block_survey().string(), "--mesh", (out / "mesh.msh").string(), "--reference",
              (out / "density.den").string(), "--out", (dir_ / "reused").string(), "--quiet"});
  EXPECT_EQ(reused.status, 0) << reused.err;
  EXPECT_NE(reused.out.find("read from"), std::string::npos) << reused.out;

  // A second run whose disk fills while it writes (files capped at 4 kB, as root cannot be
  // refused by permissions) leaves the first run's files as they were.
  const std::string before = file_text(out / "model.csv");
  const std::string survey = block_survey().string();
  Outcome again;
  {
    const orvanta::test::FileSizeLimit limit(4096);
    again = invert({survey, "--cell", "1", "--depth", "4", "--padding", "2", "--uncertainty",
                    "0.05", "--chi2", "2", "--out", out.string(), "--quiet"});
  }
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("cannot be written"), std::string::npos) << again.err;
  EXPECT_EQ(file_text(out / "model.csv"), before);
  for (const auto& entry : fs::directory_iterator(out))
    EXPECT_EQ(entry.path().filename().string().find(".orvanta-staging"), std::string::npos);
}

// A fixed beta has no target: the run ends when the model stops changing, and that is success.
TEST_F(InvertProgram, FixedBetaRunEndsConvergedAndSucceeds) {
  const Outcome r = invert({block_survey().string(), "--cell", "1", "--depth", "4", "--padding",
                            "2", "--beta", "0.01", "--out", (dir_ / "fixed").string(), "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("converged at the fixed beta"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(fixed)"), std::string::npos) << r.out;
}

}  // namespace
