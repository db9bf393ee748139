// orvanta_invert's report page: written with the other files of a run, named in the
// parameters a run writes and reads back, and absent (with an earlier one removed) when off.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "invert/invert_program.h"
#include "io/ubc_gravity.h"
#include "scratch_folder.h"
#include "test_support.h"
#include "two_blocks.h"

namespace {

namespace fs = std::filesystem;
using orvanta::test::file_text;

struct Outcome {
  int status = 0;
  std::string out, err;
};

Outcome invert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = orvanta::invert::run_invert_program(args, out, err, std::uint64_t(1) << 32);
  return {status, out.str(), err.str()};
}

class RunReport : public ::testing::Test {
 protected:
  // 100 stations over two blocks in 10 x 10 x 5 cells of 1 km, as a UBC-GIF observation file.
  RunReport() {
    const auto blocks = orvanta::inversion::testing::two_blocks(10, 5, 0.1, 5);
    orvanta::io::write_ubc_gravity(stations_, blocks.survey);
  }

  std::vector<std::string> run(const std::string& out, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {stations_.string(), "--cell", "1",     "--depth", "5",
                                     "--padding",        "2",      "--out", out,       "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  const orvanta::test::ScratchFolder scratch_;
  const fs::path stations_ = scratch_ / "blocks.grv";
};

TEST_F(RunReport, RunWritesItsReportAndOffRemovesAnEarlierOne) {
  const std::string out = (scratch_ / "result").string();
  const Outcome with = invert(run(out));
  ASSERT_EQ(with.status, 0) << with.err;
  const std::string page = file_text(fs::path(out) / "report.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  std::size_t pictures = 0;
  for (std::size_t at = page.find("data:image/png;base64,"); at != std::string::npos;
       at = page.find("data:image/png;base64,", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 9u);
  for (const char* row : {"blocks.grv", "stopping rule", "target misfit reached", "kept as",
                          "dense, double precision", "sensitivity", "total"})
    EXPECT_NE(page.find(row), std::string::npos) << row;

  const Outcome without = invert(run(out, {"--report", "off", "--chi2", "1.2"}));
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_FALSE(fs::exists(fs::path(out) / "report.html"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(out) / "summary.txt"));
}

TEST_F(RunReport, ParameterFilesCarryTheReportSetting) {
  const fs::path config = scratch_ / "run.toml";
  ASSERT_EQ(invert({"--write-config", config.string(), "--report", "off"}).status, 0);
  EXPECT_NE(file_text(config).find("report = 'off'"), std::string::npos) << file_text(config);
  const std::string out = (scratch_ / "from_config").string();
  const Outcome r = invert(run(out, {"--config", config.string()}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(fs::path(out) / "report.html"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(out) / "model.vtr"));

  const Outcome bad = invert(run(out, {"--report", "maybe"}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--report"), std::string::npos) << bad.err;
}

}  // namespace
