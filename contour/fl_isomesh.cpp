/*
 * Normalises the input table, keeps the limits needed to undo that, and converts map positions and
 * heights back to data units. set_input_data runs the chain: column limits, common scale,
 * normalised data, triangulation and cell sizes, then the shifted copy and the sub-area limits.
 * Once an interpolation has filled the grid, update_palette_ fits levels and colours to its
 * heights, and reading_at looks a point up in the cells and half cells. Both directions rest on
 * data_limits and xy_range, so these must belong to the same data as the grid.
 */
#include "fl_isomesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "column_range.h"

namespace {

using orvanta::contour::column_range;

// Whether columns [first, end) of m hold numbers only.
bool columns_finite(const TMatrix<double>& m, unsigned first, unsigned end) {
  // One NaN or infinity makes the answer false; a matrix without rows gives true.
  for (unsigned i = 0; i < m.n_rows; ++i) {
    const double* row = m[static_cast<int>(i)].data();
    if (!std::all_of(row + first, row + end, [](double v) { return std::isfinite(v); }))
      return false;
  }
  return true;
}

}  // namespace

fl_isomesh::fl_isomesh() { ramp.set_color(0); }

void fl_isomesh::set_input_data(const TMatrix<double>& d) {
  TMatrix<double> limits(d.n_cols, 2);
  for (int k = 0; k < static_cast<int>(d.n_cols); ++k)
    std::tie(limits[k][0], limits[k][1]) = column_range(d, k);
  data_limits = limits;
  submesh_limits = limits;

  const double rx = limits[0][1] - limits[0][0];
  const double ry = limits[1][1] - limits[1][0];
  // With an x range of 200 and a y range of 100 the scale is 200, so y spans only [-0.25, 0.25].
  xy_range = ry > rx ? ry : rx;

  data_norm = mnormxy(d, data_limits, xy_range);
  // The value column is judged apart, since a flat one spoils only itself and leaves x and y
  // usable.
  norm_xy_finite = columns_finite(data_norm, 0, data_norm.n_cols - 1);
  norm_value_finite = columns_finite(data_norm, data_norm.n_cols - 1, data_norm.n_cols);
  // The triangulation works on data_norm, so this has to follow the normalisation.
  initialize_data();

  data_shifted = d;
  for (int i = 0; i < static_cast<int>(d.n_rows); ++i)
    for (int k = 0; k < static_cast<int>(d.n_cols); ++k) data_shifted[i][k] -= limits[k][0];

  normalize_submesh_limits();
}

void fl_isomesh::initialize_data() {
  compute_triangulation_();
  initialize_levels_();
}

// The steps keep their old size after a change of grid_nx or grid_ny until this runs again. An
// extent of 1 over 100 columns gives 0.01.
void fl_isomesh::initialize_levels_() {
  step_x = (x_max - x_min) / grid_nx;
  step_y = (y_max - y_min) / grid_ny;
}

void fl_isomesh::set_z_levels_(unsigned n) { n_levels = n; }
void fl_isomesh::set_view_mode_(int m) { view_sel = m; }
void fl_isomesh::set_method_mode_(int m) { method_sel = m; }
void fl_isomesh::set_palette(unsigned p) { ramp.set_color(p); }

// Heights are values centred on their mid-range and divided by their range.
void fl_isomesh::update_palette_() {
  // Levels are spaced over the grid's own heights even when the colours are centred on zero: 40
  // levels from -0.5 to 0.5 lie 0.025 apart.
  level_step = (z_max - z_min) / n_levels;
  ramp.n_colors = n_levels;
  ramp.v_min = z_min;
  ramp.v_max = z_max;
  if (centred_on_zero && data_limits.n_rows > 0) {
    const int v = static_cast<int>(data_limits.n_rows) - 1;
    // Value zero put through the same centring and division. Limits of -10 and 30 give -10 / 40 =
    // -0.25; with heights from -0.5 to 0.5, half is then 0.75 and the colours span -1 to 0.5.
    const double zero =
        -(data_limits[v][0] + data_limits[v][1]) * 0.5 / (data_limits[v][1] - data_limits[v][0]);
    const double half = std::max(std::abs(z_max - zero), std::abs(zero - z_min));
    ramp.v_min = zero - half;
    ramp.v_max = zero + half;
  }
  ramp.update_palette_();
}

namespace {

// Where (x, y) lies across a cell, 0 at its first corner and 1 at its opposite one; empty
// outside the cell.
std::optional<std::array<double, 2>> inside_cell(const Geom_Edges<double, 4, 3>& cell, double x,
                                                 double y) {
  const auto& lo = cell.vert[0].coord;
  const auto& hi = cell.vert[2].coord;
  const double s = (x - lo[0]) / (hi[0] - lo[0]), t = (y - lo[1]) / (hi[1] - lo[1]);
  // Written as a negated test so that a NaN from a cell without width or height counts as outside.
  // Points on the border count as inside.
  if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1)) return std::nullopt;
  return std::array<double, 2>{s, t};
}

// The plane through a half cell's three corners at (x, y) when (x, y) lies on the triangle.
std::optional<double> height_in_triangle(const Geom_3D_Triangle<double>& t, double x, double y) {
  const auto& a = t.vert[0].coord;
  const auto& b = t.vert[1].coord;
  const auto& c = t.vert[2].coord;
  // Twice the signed area. Its sign cancels in wb and wc, so the corners may run either way round;
  // a zero means they lie on one line and span no plane.
  const double area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  if (area == 0) return std::nullopt;
  const double wb = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / area;
  const double wc = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / area;
  if (!(wb >= 0 && wc >= 0 && wb + wc <= 1)) return std::nullopt;
  // Each height counts by its corner's weight. For corners (0, 0), (1, 0), (0, 1) and the point
  // (0.25, 0.25) the weights are 0.5, 0.25 and 0.25.
  return (1 - wb - wc) * a[2] + wb * b[2] + wc * c[2];
}

}  // namespace

fl_isomesh::Reading fl_isomesh::reading_at(double x, double y) const {
  Reading r;
  // Without x, y and value columns the reading stays at 0, 0 with no value.
  if (data_limits.n_rows < 3) return r;
  const auto centre = [this](int k) { return (data_limits[k][0] + data_limits[k][1]) * 0.5; };
  // Undoes the normalisation: with x limits 100 and 300 and a scale of 200, a normalised 0.25
  // reads 0.25 * 200 + 200 = 250.
  r.x = x * xy_range + centre(0);
  r.y = y * xy_range + centre(1);
  std::optional<double> height;
  for (const auto& cell : grid_cells.polys) {
    const auto st = inside_cell(cell, x, y);
    if (!st) continue;
    const auto [s, t] = *st;
    const auto z = [&cell](int k) { return cell.vert[std::size_t(k)].coord[2]; };
    // The weights follow the corner order round the cell, so z(2) is the corner opposite z(0).
    // Halfway along the first side, s = 0.5 and t = 0, the result is the mean of z(0) and z(1).
    height = (1 - s) * (1 - t) * z(0) + s * (1 - t) * z(1) + s * t * z(2) + (1 - s) * t * z(3);
    break;
  }
  // Half cells are searched only when no full cell held the point, and the search stops at the
  // first hit. A point in neither keeps its x and y but has no value.
  for (std::size_t k = 0; !height && k < edge_cell_mesh.tris.size(); ++k)
    height = height_in_triangle(edge_cell_mesh.tris[k], x, y);
  if (height) r.value = value_at_height(*height);
  return r;
}

// Height 0 is the middle of the value range: with limits 10 and 50, a height of 0.25 gives 0.25 *
// 40 + 30 = 40. Before any input there are no limits and the result is NaN.
double fl_isomesh::value_at_height(double height) const {
  const int v = static_cast<int>(data_limits.n_rows) - 1;
  if (v < 0) return std::numeric_limits<double>::quiet_NaN();
  const double lo = data_limits[v][0], hi = data_limits[v][1];
  return height * (hi - lo) + (lo + hi) * 0.5;
}

double fl_isomesh::get_submesh_limits(int i, int j) { return submesh_limits[i][j]; }

void fl_isomesh::set_submesh_limits(int i, int j, double v) { submesh_limits[i][j] = v; }

// The limits of input column k are normalised exactly as column k of the data: transposed,
// each column of limits is one data column; only the x and y rows are kept.
void fl_isomesh::normalize_submesh_limits() {
  TMatrix<double> t = submesh_limits;
  t.transpose();
  t = mnormxy(t, data_limits, xy_range);
  t.transpose();
  t.reset(2, 2);
  submesh_norm_limits = t;
  // Checked after the cut to two rows, so a flat value column does not count against the outline.
  submesh_norm_finite = columns_finite(submesh_norm_limits, 0, 2);
}

TMatrix<double> fl_isomesh::get_normalize_submesh_limits() { return submesh_norm_limits; }
