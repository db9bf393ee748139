// "modelo.txt", the density range and the model view's matrix from an inversion's cubes.
#include "model_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "inversion_test_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanta::gui;
using namespace orvanta::gui::testing_support;
using orvanta::test::file_text;
using orvanta::test::lines_of;

// The cubes of an inversion on the controls' default grid.
std::vector<CubeCorners> default_model() {
  std::vector<CubeCorners> Mod;
  int nc = 0;
  TMatrix<double> Ggm;
  const auto run = run_captured(stations({{5, 5, 3}, {20, 30, 6}, {40, 12, -2}, {25, 25, 4}}),
                                default_request(4), Mod, nc, Ggm);
  EXPECT_EQ(run.outcome.refusal, "");
  Mod.resize(std::size_t(nc));
  return Mod;
}

TEST(ModelFile, DefaultGridLayout) {
  const auto cubes = default_model();
  ASSERT_EQ(cubes.size(), 200u);
  const std::string text = model_file_text(cubes);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_EQ(text.back(), '\n');
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 402u);
  EXPECT_EQ(lines[0], " numero de cubos en modelo: 200");
  EXPECT_EQ(lines[1],
            "  0.0   0.0   0.0   0.0   5.0   0.0   5.0   5.0   0.0   5.0   0.0   0.0"
            "   5.0   5.0   5.0   5.0   0.0   5.0   0.0   0.0   5.0   0.0   5.0   5.0");
  EXPECT_EQ(lines[1].size(), 143u);
  // The last cube: x and y 45..50, z 5..10.
  EXPECT_EQ(lines[200],
            " 45.0  45.0   5.0  45.0  50.0   5.0  50.0  50.0   5.0  50.0  45.0   5.0"
            "  50.0  50.0  10.0  50.0  45.0  10.0  45.0  45.0  10.0  45.0  50.0  10.0");
  EXPECT_EQ(lines[201], " densidades ");
  for (std::size_t c = 0; c < cubes.size(); ++c) {
    char expected[32];
    std::snprintf(expected, sizeof expected, " %7.1f", double(cubes[c][0][3]));
    ASSERT_EQ(lines[202 + c], expected) << c;
  }
}

TEST(ModelFile, WideValuesWidenTheirFields) {
  CubeCorners cube;
  for (auto& corner : cube) corner = {1000.0f, -10.0f, 2.5f, -12345.67f};
  const auto lines = lines_of(model_file_text(std::vector<CubeCorners>{cube}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].starts_with("1000.0 -10.0   2.5 1000.0 -10.0   2.5 1000.0"));
  EXPECT_EQ(lines[3], " -12345.7");
}

TEST(ModelFile, DensityRangeIncludesZero) {
  const struct {
    std::vector<float> densities;
    double lo, hi;
  } cases[] = {
      {{-3.5f, -1.25f}, -3.5, 0.0},  // all negative: the maximum is 0
      {{2.0f, 7.75f}, 0.0, 7.75},    // all positive: the minimum is 0
      {{-2.0f, 9.0f}, -2.0, 9.0},
  };
  for (const auto& c : cases) {
    std::vector<CubeCorners> cubes(c.densities.size());
    for (std::size_t i = 0; i < cubes.size(); ++i) cubes[i][0][3] = c.densities[i];
    const DensityRange range = density_range(cubes);
    EXPECT_EQ(range.lo, c.lo);
    EXPECT_EQ(range.hi, c.hi);
  }
}

TEST(ModelFile, ModelViewMatrixHoldsEveryCorner) {
  const auto cubes = default_model();
  const TMatrix<double> dom = model_view_matrix(cubes);
  ASSERT_EQ(dom.n_rows, 1600u);
  ASSERT_EQ(dom.n_cols, 4u);
  for (std::size_t c = 0; c < cubes.size(); ++c)
    for (int n = 0; n < 8; ++n)
      for (unsigned v = 0; v < 4; ++v)
        ASSERT_EQ(dom[int(8 * c) + n][v], double(cubes[c][std::size_t(n)][v])) << c << " " << n;
}

TEST(ModelFile, WritingReplacesTheFileOrLeavesItWhole) {
  const fs::path folder = fs::path(testing::TempDir()) / "model_file_writing";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto cubes = default_model();

  const fs::path target = folder / "modelo.txt";
  std::ofstream(target) << "an earlier model\n";
  EXPECT_EQ(write_model_file(target, cubes), "");
  EXPECT_EQ(file_text(target), model_file_text(cubes));

  // A folder in the file's place cannot be replaced; a missing folder cannot hold the file.
  fs::create_directory(folder / "blocked.txt");
  const std::string blocked = write_model_file(folder / "blocked.txt", cubes);
  EXPECT_NE(blocked.find("blocked.txt"), std::string::npos) << blocked;
  EXPECT_TRUE(fs::is_directory(folder / "blocked.txt"));
  EXPECT_NE(write_model_file(folder / "missing" / "modelo.txt", cubes), "");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked.txt", "modelo.txt"}));
}

}  // namespace
