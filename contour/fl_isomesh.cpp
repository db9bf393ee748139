#include "fl_isomesh.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "column_range.h"

namespace {

using orvanta::contour::column_range;

// Whether columns [first, end) of m hold numbers only.
bool columns_finite(const TMatrix<double>& m, unsigned first, unsigned end) {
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
  xy_range = ry > rx ? ry : rx;

  data_norm = mnormxy(d, data_limits, xy_range);
  norm_xy_finite = columns_finite(data_norm, 0, data_norm.n_cols - 1);
  norm_value_finite = columns_finite(data_norm, data_norm.n_cols - 1, data_norm.n_cols);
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

void fl_isomesh::initialize_levels_() {
  step_x = (x_max - x_min) / grid_nx;
  step_y = (y_max - y_min) / grid_ny;
}

void fl_isomesh::set_z_levels_(unsigned n) { n_levels = n; }
void fl_isomesh::set_view_mode_(int m) { view_sel = m; }
void fl_isomesh::set_method_mode_(int m) { method_sel = m; }
void fl_isomesh::set_palette(unsigned p) { ramp.set_color(p); }

void fl_isomesh::update_palette_() {
  level_step = (z_max - z_min) / n_levels;
  ramp.n_colors = n_levels;
  ramp.v_min = z_min;
  ramp.v_max = z_max;
  ramp.update_palette_();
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
  submesh_norm_finite = columns_finite(submesh_norm_limits, 0, 2);
}

TMatrix<double> fl_isomesh::get_normalize_submesh_limits() { return submesh_norm_limits; }
