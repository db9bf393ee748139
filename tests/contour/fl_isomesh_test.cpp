/*
 * Feeds small hand-made tables of stations to fl_isomesh and checks what set_input_data derives
 * from them: limits, shifted and normalised data, sub-area limits, grid steps and the flags for
 * results that are not finite. Most tests start from owner(), which sets the grid and level counts
 * first, and then pass rows through matrix(). Columns are x, y and value, or x, y, z and value.
 * The last test leaves out the data and drives the palette from z_min, z_max and the level count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "fl_isomesh.h"

namespace {

using Rows = std::initializer_list<std::vector<double>>;

// The first row fixes the width, so no later row may be longer, or m[i][j] would run past the
// columns. An empty list gives 0 rows by 3 columns.
TMatrix<double> matrix(Rows rows) {
  TMatrix<double> m(static_cast<unsigned>(rows.size()),
                    rows.size() ? static_cast<unsigned>(rows.begin()->size()) : 3u);
  int i = 0;
  for (const auto& row : rows) {
    for (int j = 0; j < static_cast<int>(row.size()); ++j) m[i][j] = row[static_cast<unsigned>(j)];
    ++i;
  }
  return m;
}

// A widget-like owner: grid and levels set before the first data.
fl_isomesh owner() {
  fl_isomesh c;
  c.grid_nx = 100;
  c.grid_ny = 100;
  c.n_levels = 40;
  c.max_edges = 150000;
  return c;
}

// Starts from v[0], so the matrix needs at least one row.
void expect_span(const TMatrix<double>& m, int col, double lo, double hi) {
  const TVector<double> v = m.get_col(col);
  double mn = v[0], mx = v[0];
  for (unsigned i = 1; i < v.size(); ++i) {
    mn = std::min(mn, v[i]);
    mx = std::max(mx, v[i]);
  }
  EXPECT_DOUBLE_EQ(mn, lo) << "column " << col;
  EXPECT_DOUBLE_EQ(mx, hi) << "column " << col;
}

// Uses the bare constructor instead of owner(), so the values checked are those that construction
// itself sets.
TEST(FlIsomesh, ConstructionSelectsTheGreyPaletteAndAveragingOfDuplicates) {
  const fl_isomesh c;
  EXPECT_EQ(c.dup_eps2, 1e-9);
  EXPECT_FALSE(c.keep_first_dup);
  EXPECT_TRUE(c.average_dup);
  EXPECT_EQ(c.ramp.palette_id, 0u);
  EXPECT_EQ(c.ramp.divisor, 1.0);
  EXPECT_TRUE(c.grid_cells.polys.empty());
  EXPECT_TRUE(c.mesh_vertices.vert.empty());
}

// The wider axis spans [-0.5, 0.5] and the other keeps the survey's proportions.
TEST(FlIsomesh, NormalisationKeepsTheProportions) {
  struct Case {
    double x_hi, y_hi, xy_range, x_half, y_half;
  };
  // Half-widths are range / (2 * xy_range), where xy_range is the larger of the two ranges. For
  // {2, 8}: 2 / 16 = 0.125 in x and 8 / 16 = 0.5 in y.
  const Case cases[] = {{10, 5, 10, 0.5, 0.25}, {2, 8, 8, 0.125, 0.5}, {4, 4, 4, 0.5, 0.5}};
  for (const auto& k : cases) {
    fl_isomesh c = owner();
    c.set_input_data(matrix({{0, 0, 7}, {k.x_hi, k.y_hi, 9}, {k.x_hi / 4, k.y_hi, 8}}));
    EXPECT_EQ(c.xy_range, k.xy_range);
    expect_span(c.data_norm, 0, -k.x_half, k.x_half);
    expect_span(c.data_norm, 1, -k.y_half, k.y_half);
    expect_span(c.data_norm, 2, 0, 1);
    // The normalised width is divided by owner()'s 100 grid cells: 0.5 / 100 = 0.005 for y in the
    // first case.
    EXPECT_DOUBLE_EQ(c.step_x, 2 * k.x_half / 100);
    EXPECT_DOUBLE_EQ(c.step_y, 2 * k.y_half / 100);
    EXPECT_TRUE(c.norm_xy_finite && c.norm_value_finite && c.submesh_norm_finite);
  }
}

TEST(FlIsomesh, LimitsShiftedDataAndSubAreaFollowTheInput) {
  fl_isomesh c = owner();
  c.set_input_data(matrix({{3, 1, -2}, {13, 6, 4}, {5, 2, 1}}));
  const double limits[3][2] = {{3, 13}, {1, 6}, {-2, 4}};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(c.data_limits[k][j], limits[k][j]);
      EXPECT_EQ(c.get_submesh_limits(k, j), limits[k][j]);
    }
  EXPECT_EQ(c.get_submesh_limits(2, 1), 4);  // the largest value
  // Each column has its own minimum subtracted: the second row is 13 - 3, 6 - 1 and 4 - (-2).
  const double shifted[3][3] = {{0, 0, 0}, {10, 5, 6}, {2, 1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.data_shifted[i][k], shifted[i][k]);

  // Only x and y have a row here; the value limits are left out. The y range of 5 against an
  // xy_range of 10 gives -0.25 and 0.25.
  const TMatrix<double> norm = c.get_normalize_submesh_limits();
  ASSERT_EQ(norm.n_rows, 2u);
  ASSERT_EQ(norm.n_cols, 2u);
  EXPECT_DOUBLE_EQ(norm[0][0], -0.5);
  EXPECT_DOUBLE_EQ(norm[0][1], 0.5);
  EXPECT_DOUBLE_EQ(norm[1][0], -0.25);
  EXPECT_DOUBLE_EQ(norm[1][1], 0.25);
}

TEST(FlIsomesh, ShiftedDataOfColumnsStartingAtZeroIsTheInput) {
  fl_isomesh c = owner();
  const TMatrix<double> d = matrix({{0, 2, 5}, {4, 0, 0}, {1, 1, 3}});
  c.set_input_data(d);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.data_shifted[i][k], d[i][k]);
}

TEST(FlIsomesh, SubAreaLimitsAreNormalisedOnlyOnRequest) {
  fl_isomesh c = owner();
  c.set_input_data(matrix({{0, 0, 1}, {10, 5, 2}}));
  c.set_submesh_limits(0, 0, 2.5);
  c.set_submesh_limits(1, 1, 4);
  EXPECT_EQ(c.get_submesh_limits(0, 0), 2.5);
  // Setting a limit leaves the normalised copy stale until normalize_submesh_limits() runs. Then x
  // gives (2.5 - 5) / 10 = -0.25 and y gives (4 - 2.5) / 10 = 0.15.
  EXPECT_DOUBLE_EQ(c.get_normalize_submesh_limits()[0][0], -0.5);
  c.normalize_submesh_limits();
  const TMatrix<double> norm = c.get_normalize_submesh_limits();
  EXPECT_DOUBLE_EQ(norm[0][0], -0.25);
  EXPECT_DOUBLE_EQ(norm[1][1], 0.15);

  c.set_input_data(matrix({{0, 0, 1}, {10, 5, 2}}));  // new data resets the sub-area
  EXPECT_EQ(c.get_submesh_limits(0, 0), 0);
}

// The model view passes x, y, z and density: z is scaled like x and y, the density is the value.
TEST(FlIsomesh, FourColumnsScaleTheThirdLikeXAndY) {
  fl_isomesh c = owner();
  c.set_input_data(matrix({{0, 0, 0, 2500}, {8, 4, 2, 2700}, {4, 2, 1, 2600}}));
  EXPECT_EQ(c.xy_range, 8);
  // The z range of 2 over the shared 8 spans 0.25, centred on zero.
  expect_span(c.data_norm, 2, -0.125, 0.125);
  expect_span(c.data_norm, 3, 0, 1);
  ASSERT_EQ(c.submesh_norm_limits.n_rows, 2u);
  EXPECT_DOUBLE_EQ(c.submesh_norm_limits[1][1], 0.25);
}

// A zero range divides by zero: no crash, and the flags say which results are not numbers.
TEST(FlIsomesh, ZeroRangesAreRecordedAsNotNumbers) {
  struct Case {
    const char* name;
    TMatrix<double> data;
    bool xy, value, submesh;
  };
  // A vertical line passes because its y range of 4 still gives a nonzero shared scale. With no
  // rows there is no normalised entry that could fail, yet the sub-area limits are still computed
  // from a zero range.
  const Case cases[] = {
      {"one distinct value", matrix({{0, 0, 3}, {2, 1, 3}, {1, 2, 3}}), true, false, true},
      {"one shared point", matrix({{5, 5, 1}, {5, 5, 2}}), false, true, false},
      {"no rows", TMatrix<double>(0, 3), true, true, false},
      {"points on a vertical line", matrix({{1, 0, 1}, {1, 4, 2}}), true, true, true},
  };
  for (const auto& k : cases) {
    fl_isomesh c = owner();
    c.set_input_data(k.data);
    EXPECT_EQ(c.norm_xy_finite, k.xy) << k.name;
    EXPECT_EQ(c.norm_value_finite, k.value) << k.name;
    EXPECT_EQ(c.submesh_norm_finite, k.submesh) << k.name;
  }
  fl_isomesh flat = owner();
  flat.set_input_data(matrix({{0, 0, 3}, {2, 1, 3}}));
  // (3 - 3) / 0 is 0 / 0, which is NaN and not an infinity.
  EXPECT_TRUE(std::isnan(flat.data_norm[0][2]));
  fl_isomesh none = owner();
  none.set_input_data(TMatrix<double>(0, 3));
  EXPECT_EQ(none.xy_range, 0);
  EXPECT_EQ(none.data_limits[2][1], 0);
}

TEST(FlIsomesh, PaletteFollowsTheGridHeightsAndLevels) {
  fl_isomesh c = owner();
  c.set_palette(4);
  c.set_z_levels_(8);
  c.z_min = -0.5;
  c.z_max = 0.3;
  // Must come after the heights and the level count are set, since it derives the step from them:
  // (0.3 + 0.5) / 8 = 0.1. The table holds one entry more than the number of colours.
  c.update_palette_();
  EXPECT_DOUBLE_EQ(c.level_step, 0.1);
  EXPECT_EQ(c.ramp.n_colors, 8u);
  EXPECT_EQ(c.ramp.v_min, -0.5);
  EXPECT_EQ(c.ramp.v_max, 0.3);
  ASSERT_EQ(c.ramp.table.size(), 9u);
  EXPECT_EQ(c.ramp.palette_id, 4u);
  EXPECT_NEAR(c.ramp.table.back().r, 0, 1e-12);  // rgb ends in black
}

}  // namespace
