#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "contour_test_support.h"
#include "file_size_limit.h"
#include "grid_fixture.h"

namespace {

using contour_test::matrix;
using contour_test::owner;
using orvanta::test::add_half_cell;
using orvanta::test::fill_grid;
using orvanta::test::make_cell;
using Row = std::array<double, 3>;

std::string temp_path(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / name).string();
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Row> read_rows(const std::string& path) {
  std::vector<Row> rows;
  std::istringstream in(contents(path));
  for (Row r; in >> r[0] >> r[1] >> r[2];) rows.push_back(r);
  return rows;
}

// Data over x -4 .. 4 and y -2 .. 2, values -3 .. 5: xy_range 8 and both centres 0, so a
// normalised coordinate is an eighth of the data coordinate, exactly.
fl_isomesh survey() {
  fl_isomesh c = owner(8, 4);
  c.set_input_data(matrix({{-4, -2, -3}, {4, 2, 5}, {-4, 2, 0}, {4, -2, 1}}));
  return c;
}

// The data value X - Y / 2 as a grid height: normalised value less 0.5.
double plane_height(double x, double y) { return (8 * x - 4 * y - 1) / 8; }

// Nodes in steps of 1 in data units: 9 by 5 nodes over the whole survey.
void fill_whole_grid(fl_isomesh& c) { fill_grid(c, -0.5, -0.25, 0.125, 0.125, 8, 4, plane_height); }

TEST(SubmeshExport, WritesEveryNodeOnceAsTabSeparatedDataUnits) {
  fl_isomesh c = survey();
  fill_whole_grid(c);
  const std::string path = temp_path("submesh_layout.xyz");
  std::ofstream(path) << std::string(10000, 'x');  // an existing file is replaced
  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));

  const std::string text = contents(path);
  std::istringstream lines(text);
  int n_lines = 0;
  for (std::string line; std::getline(lines, line); ++n_lines) {
    std::istringstream fields(line);
    int n_fields = 0;
    for (std::string f; std::getline(fields, f, '\t'); ++n_fields)
      EXPECT_EQ(f.size() - f.find('.') - 1, 16u) << "16 decimals in '" << f << "'";
    EXPECT_EQ(n_fields, 3) << line;
  }
  EXPECT_EQ(n_lines, 45);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text[text.size() - 2], '\n');

  std::set<std::pair<double, double>> nodes;
  for (const Row& r : read_rows(path)) {
    EXPECT_EQ(r[0], std::round(r[0]));
    EXPECT_EQ(r[1], std::round(r[1]));
    EXPECT_NEAR(r[2], r[0] - r[1] / 2, 1e-12) << "the value in data units";
    nodes.insert({r[0], r[1]});
  }
  EXPECT_EQ(nodes.size(), 45u);
}

// Two cells side by side share an edge. Each second copy of a shared node is replaced by the
// last row at that moment, so the right cell's two new nodes come out in reverse.
TEST(SubmeshExport, RemovalsMoveTheLastRowIntoTheGap) {
  fl_isomesh c = survey();
  fill_grid(c, -0.5, -0.25, 0.125, 0.125, 2, 1, plane_height);
  const std::string path = temp_path("submesh_order.xyz");
  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));
  const std::vector<std::pair<double, double>> expected = {{-4, -2}, {-3, -2}, {-3, -1},
                                                           {-4, -1}, {-2, -1}, {-2, -2}};
  const std::vector<Row> rows = read_rows(path);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(std::make_pair(rows[i][0], rows[i][1]), expected[i]) << "row " << i;
}

// The merge as first described: each row in turn removes every later row within 0.001 of it in
// both x and y, filling the gap with the last row and examining that one in its place.
std::vector<Row> quadratic_merge(std::vector<Row> r) {
  std::size_t n = r.size();
  for (std::size_t a = 0; a + 1 < n; ++a)
    for (std::size_t j = a + 1; j < n;) {
      if (std::fabs(r[j][0] - r[a][0]) < 0.001 && std::fabs(r[j][1] - r[a][1]) < 0.001)
        r[j] = r[--n];
      else
        ++j;
    }
  r.resize(n);
  return r;
}

// Corners scattered in clusters of copies 0.0008 wide on a lattice of step 0.0015, so that
// some neighbouring clusters touch and others do not: the merge is not transitive there, and
// both the kept rows and their order depend on every move.
TEST(SubmeshExport, MergesCloseNodesLikeTheOneByOneRemoval) {
  fl_isomesh c = survey();
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> site(0, 11);
  std::uniform_real_distribution<double> jitter(-0.0004, 0.0004);
  std::vector<Row> corners;
  for (int cell = 0; cell < 600; ++cell) {
    Geom_Edges<double, 4, 3> e;
    for (auto& v : e.vert) {
      v.coord = {0.0015 * site(gen) + jitter(gen), 0.0015 * site(gen) + jitter(gen), jitter(gen)};
      corners.push_back({v.coord[0], v.coord[1], v.coord[2]});
    }
    c.grid_cells.add(e);
  }
  const std::vector<Row> expected = quadratic_merge(corners);
  const std::string path = temp_path("submesh_merge.xyz");
  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));
  const std::vector<Row> rows = read_rows(path);
  ASSERT_EQ(rows.size(), expected.size());
  ASSERT_LT(rows.size(), 200u) << "clusters were merged";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i][0], 8 * expected[i][0], 1e-14) << "row " << i;
    EXPECT_NEAR(rows[i][1], 8 * expected[i][1], 1e-14) << "row " << i;
  }
}

// Limits in data units; nodes lie on whole numbers, some exactly on the limits.
TEST(SubmeshExport, SubAreaKeepsTheNodesWithinItsLimitsOnceNormalised) {
  struct Case {
    const char* name;
    std::array<double, 4> limits;  // x low, x high, y low, y high
    bool normalise;
    std::size_t rows;
  };
  const Case cases[] = {
      {"nodes on the limits", {-1, 1, 0, 2}, true, 9},
      {"limits not normalised yet", {-1, 1, 0, 2}, false, 45},
      {"between two nodes", {-0.5, 0.5, -2, 2}, true, 5},
      {"beside the survey", {4.5, 6, -2, 2}, true, 0},
  };
  for (const auto& k : cases) {
    fl_isomesh c = survey();
    fill_whole_grid(c);
    for (int i = 0; i < 4; ++i) c.set_submesh_limits(i / 2, i % 2, k.limits[std::size_t(i)]);
    if (k.normalise) c.normalize_submesh_limits();
    const std::string path = temp_path("submesh_area.xyz");
    ASSERT_TRUE(c.save_xyz_submesh(path.c_str())) << k.name;
    const std::vector<Row> rows = read_rows(path);
    EXPECT_EQ(rows.size(), k.rows) << k.name;
    if (k.rows == 0) {
      EXPECT_TRUE(contents(path).empty()) << k.name;
    }
    if (!k.normalise) continue;
    for (const Row& r : rows) {
      EXPECT_TRUE(k.limits[0] <= r[0] && r[0] <= k.limits[1]) << k.name << " x " << r[0];
      EXPECT_TRUE(k.limits[2] <= r[1] && r[1] <= k.limits[3]) << k.name << " y " << r[1];
    }
  }
}

TEST(SubmeshExport, HalfCellsAreLeftOut) {
  fl_isomesh c = survey();
  c.grid_cells.add(make_cell(-0.5, -0.25, 0.125, 0.125, {0, 0, 0, 0}));
  add_half_cell(c, {{{0.25, 0.125, 0}, {0.375, 0.125, 0}, {0.375, 0.25, 0}}}, 1);
  const std::string path = temp_path("submesh_half.xyz");
  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));
  for (const Row& r : read_rows(path)) EXPECT_LT(r[0], 0) << "a half-cell node at " << r[0];
  EXPECT_EQ(read_rows(path).size(), 4u);
}

// The caller hears of the failure; the process goes on.
TEST(SubmeshExport, AFileThatCannotBeWrittenIsReportedNotFatal) {
  const std::string unopenable = temp_path("no_such_folder/submesh.xyz");
  const std::string full = "/dev/full";
  for (const std::string& path : {unopenable, full}) {
    if (path == full && !std::filesystem::exists(full)) continue;
    fl_isomesh c = survey();
    fill_whole_grid(c);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.save_xyz_submesh(path.c_str())) << path;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(survey().save_xyz_submesh(nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(" It's not enable to open the file "),
            std::string::npos);
}

// An export cut short (a file size limit below its length) is reported and leaves the earlier
// export whole, with no temporary file beside it; the next export replaces it.
TEST(SubmeshExport, AFailedExportLeavesTheEarlierFileWhole) {
  const std::filesystem::path folder = temp_path("submesh_failed_export");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "submesh.xyz").string();
  std::ofstream(path) << "earlier export\n";
  fl_isomesh c = survey();
  fill_whole_grid(c);

  constexpr rlim_t kLimit = 64;  // bytes; the export is some 45 lines
  bool saved = true;
  std::string message;
  {
    const orvanta::test::FileSizeLimit limit(kLimit);
    testing::internal::CaptureStderr();
    saved = c.save_xyz_submesh(path.c_str());
    message = testing::internal::GetCapturedStderr();
  }

  EXPECT_FALSE(saved);
  EXPECT_NE(message.find(" Error writing the file " + path), std::string::npos) << message;
  EXPECT_EQ(contents(path), "earlier export\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));
  EXPECT_EQ(read_rows(path).size(), 45u);
  EXPECT_GT(contents(path).size(), kLimit);
}

// From stations on a plane through the linear interpolation to the file: every node written
// carries the plane's value in data units.
TEST(SubmeshExport, InterpolatedPlaneComesBackInDataUnits) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> x(300, 340), y(7000, 7020);
  std::vector<std::vector<double>> stations;
  for (int i = 0; i < 150; ++i) {
    const double sx = x(gen), sy = y(gen);
    stations.push_back({sx, sy, 0.5 * sx - 2 * sy + 14000});
  }
  fl_isomesh c = owner(20, 10);
  c.set_input_data(matrix(stations));
  c.lineal_interpolation();
  const std::string path = temp_path("submesh_plane.xyz");
  ASSERT_TRUE(c.save_xyz_submesh(path.c_str()));
  const std::vector<Row> rows = read_rows(path);
  ASSERT_GT(rows.size(), 100u);
  EXPECT_LE(rows.size(), 21u * 11u);
  for (const Row& r : rows) EXPECT_NEAR(r[2], 0.5 * r[0] - 2 * r[1] + 14000, 1e-8);
}

}  // namespace
