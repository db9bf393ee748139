#include "vector_math.h"  // before <cmath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "column_range.h"
#include "fl_isomesh.h"
#include "point_in_triangle.h"

const int fl_isomesh::sidet[5][3] = {{0, 0, 0}, {0, 2, 1}, {0, 3, 2}, {3, 2, 1}, {1, 0, 3}};

namespace {

constexpr double kEps = 2.220446049250313e-16;  // 2^-52
constexpr unsigned kNone = std::numeric_limits<unsigned>::max();

// The distinct coordinates of the grid corners along one axis. A cell's far corner is its
// near corner plus one step, which need not be bit for bit the next cell's near corner, so
// both are kept; each distinct corner is then located only once.
std::vector<double> corner_coordinates(double start, double step, unsigned cells) {
  std::vector<double> c;
  c.reserve(2 * std::size_t(cells));
  for (unsigned j = 0; j < cells; ++j) {
    const double near = j * step + start;
    c.push_back(near);
    c.push_back(near + step);
  }
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  return c;
}

std::size_t position(const std::vector<double>& sorted, double v) {
  return std::size_t(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
}

// For every corner, the first triangle in triangle order that contains it, or kNone. Each
// triangle visits only the corners inside its bounding box, in place of a search of every
// triangle for every corner.
std::vector<unsigned> first_containing_triangle(const fl_isomesh& m, const std::vector<double>& cx,
                                                const std::vector<double>& cy) {
  std::vector<unsigned> owner(cx.size() * cy.size(), kNone);
  const auto& v = m.mesh_vertices.vert;
  for (unsigned t = 0; t < m.n_tris; ++t) {
    const auto& idx = m.tri_index.vert[t].coord;
    const auto& a = v[idx[0]].coord;
    const auto& b = v[idx[1]].coord;
    const auto& c = v[idx[2]].coord;
    const auto [x_lo, x_hi] = std::minmax({a[0], b[0], c[0]});
    const auto [y_lo, y_hi] = std::minmax({a[1], b[1], c[1]});
    const auto ix_end = std::size_t(std::upper_bound(cx.begin(), cx.end(), x_hi) - cx.begin());
    const auto iy_end = std::size_t(std::upper_bound(cy.begin(), cy.end(), y_hi) - cy.begin());
    for (std::size_t iy = position(cy, y_lo); iy < iy_end; ++iy)
      for (std::size_t ix = position(cx, x_lo); ix < ix_end; ++ix) {
        unsigned& o = owner[iy * cx.size() + ix];
        if (o == kNone &&
            orvanta::contour::point_in_triangle(a[0], a[1], b[0], b[1], c[0], c[1], cx[ix], cy[iy]))
          o = t;
      }
  }
  return owner;
}

// Sum of value / distance over sum of 1 / distance, the points in plain arrays so that the sum
// runs in vector registers; a point on (x, y) takes no part.
ORVANTA_VECTOR_CLONES
double inverse_distance_mean(const std::vector<double>& px, const std::vector<double>& py,
                             const std::vector<double>& pv, double x, double y) {
  double s = 0, w = 0;
  const std::size_t n = px.size();
#pragma omp simd reduction(+ : s, w)
  for (std::size_t k = 0; k < n; ++k) {
    const double d = std::sqrt((px[k] - x) * (px[k] - x) + (py[k] - y) * (py[k] - y));
    // 1 / d, or 0 within kEps of the point, in arithmetic alone so that no branch is needed.
    const double inv = static_cast<double>(d > kEps) / std::max(d, kEps);
    s += pv[k] * inv;
    w += inv;
  }
  return s / w;
}

// The plane through the triangle's three vertices at (x, y); a triangle of no area gives 0.
double plane_value(fl_isomesh::Corner p1, fl_isomesh::Corner p2, fl_isomesh::Corner p3, double x,
                   double y) {
  const double x1 = p1[0], y1 = p1[1], z1 = p1[2];
  const double x2 = p2[0], y2 = p2[1], z2 = p2[2];
  const double x3 = p3[0], y3 = p3[1], z3 = p3[2];
  const double p = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
  if (std::abs(p) <= kEps) return 0.0;
  const double a = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
  const double b = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
  const double d = -x1 * (y2 * z3 - y3 * z2) - x2 * (y3 * z1 - y1 * z3) - x3 * (y1 * z2 - y2 * z1);
  return -(a * x + b * y + d) / p;
}

// Inverse-distance mean of the triangle's vertex values; a vertex on the corner is left out.
double vertex_weighted_value(fl_isomesh::Corner p1, fl_isomesh::Corner p2, fl_isomesh::Corner p3,
                             double x, double y) {
  double s = 0, w = 0;
  for (const auto* p : {&p1, &p2, &p3}) {
    const double d = std::hypot((*p)[0] - x, (*p)[1] - y);
    if (d <= kEps) continue;
    s += (*p)[2] / d;
    w += 1 / d;
  }
  return s / w;
}

}  // namespace

void fl_isomesh::set_2d_triangle_(Geom_Edges<double, 4u, 3u>& cell, int kind) {
  for (std::size_t k = 0; k < 3; ++k)
    work_tri.vert[k].coord = cell.vert[std::size_t(sidet[kind][k])].coord;
}

void fl_isomesh::add_3d_triangle_mesh_() { edge_cell_mesh.push_back(work_tri); }

void fl_isomesh::inverse_distance_interp() {
  grid_cells = {};
  edge_cell_mesh = {};
  edge_cell_types.clear();

  const unsigned n = n_vertices;
  std::vector<double> px(n), py(n), pv(n);
  for (unsigned k = 0; k < n; ++k) {
    const auto& c = mesh_vertices.vert[k + 1].coord;
    px[k] = c[0], py[k] = c[1], pv[k] = c[2] - 0.5;
  }
  const unsigned nx = grid_nx + 1, ny = grid_ny + 1;
  std::vector<double> node(std::size_t(nx) * ny);  // [j][i] at j * ny + i
  // Every node sums over every point: nodes are independent, so they share the cores.
#pragma omp parallel for schedule(dynamic, 1)
  for (unsigned i = 0; i < ny; ++i)
    for (unsigned j = 0; j < nx; ++j)
      node[std::size_t(j) * ny + i] =
          inverse_distance_mean(px, py, pv, j * step_x + x_min, i * step_y + y_min);
  const auto [lo, hi] = std::minmax_element(node.begin(), node.end());
  z_min = *lo, z_max = *hi;

  const auto at = [&](unsigned j, unsigned i) { return node[std::size_t(j) * ny + i]; };
  for (unsigned i = 0; i < grid_ny; ++i)
    for (unsigned j = 0; j < grid_nx; ++j) {
      const double x0 = j * step_x + x_min, y0 = i * step_y + y_min;
      const double x1 = x0 + step_x, y1 = y0 + step_y;
      work_cell.vert[0].coord = {x0, y0, at(j, i)};
      work_cell.vert[1].coord = {x1, y0, at(j + 1, i)};
      work_cell.vert[2].coord = {x1, y1, at(j + 1, i + 1)};
      work_cell.vert[3].coord = {x0, y1, at(j, i + 1)};
      grid_cells.add(work_cell);
    }
}

void fl_isomesh::lineal_interpolation() { interpolate_in_triangles_(plane_value); }

void fl_isomesh::nearest_neighbor_interp() { interpolate_in_triangles_(vertex_weighted_value); }

// Both triangle methods: a corner takes its value from the first triangle that contains it;
// cells with four such corners are kept whole, cells with three as the triangle of those.
void fl_isomesh::interpolate_in_triangles_(CornerValue f) {
  grid_cells = {};
  edge_cell_mesh = {};
  edge_cell_types.clear();
  const auto [v_lo, v_hi] = orvanta::contour::column_range(data_norm, 2);
  z_min = v_lo - 0.5, z_max = v_hi - 0.5;

  const std::vector<double> cx = corner_coordinates(x_min, step_x, grid_nx);
  const std::vector<double> cy = corner_coordinates(y_min, step_y, grid_ny);
  const std::vector<unsigned> owner = first_containing_triangle(*this, cx, cy);
  // Heights of located corners, computed once each and bounding z_min and z_max.
  std::vector<double> height(owner.size(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t iy = 0; iy < cy.size(); ++iy)
    for (std::size_t ix = 0; ix < cx.size(); ++ix) {
      const std::size_t k = iy * cx.size() + ix;
      if (owner[k] == kNone) continue;
      const auto& idx = tri_index.vert[owner[k]].coord;
      const auto& v = mesh_vertices.vert;
      height[k] = f(v[idx[0]].coord, v[idx[1]].coord, v[idx[2]].coord, cx[ix], cy[iy]) - 0.5;
      z_min = std::min(z_min, height[k]);
      z_max = std::max(z_max, height[k]);
    }

  for (unsigned i = 0; i < grid_ny; ++i)
    for (unsigned j = 0; j < grid_nx; ++j) {
      const double x0 = j * step_x + x_min, y0 = i * step_y + y_min;
      const double xs[4] = {x0, x0 + step_x, x0 + step_x, x0};
      const double ys[4] = {y0, y0, y0 + step_y, y0 + step_y};
      for (std::size_t c = 0; c < 4; ++c) {
        const std::size_t k = position(cy, ys[c]) * cx.size() + position(cx, xs[c]);
        corner_hit[c] = owner[k] != kNone;
        work_cell.vert[c].coord = {xs[c], ys[c], height[k]};
      }
      const auto& h = corner_hit;
      if (h[0] && h[1] && h[2] && h[3]) {
        grid_cells.add(work_cell);
        continue;
      }
      int kind = 0;
      if (h[0] && h[1] && h[2])
        kind = 1;
      else if (h[2] && h[3] && h[0])
        kind = 2;
      else if (h[1] && h[2] && h[3])
        kind = 3;
      else if (h[0] && h[1] && h[3])
        kind = 4;
      if (kind == 0) continue;
      set_2d_triangle_(work_cell, kind);
      add_3d_triangle_mesh_();
      edge_cell_types.push_back(kind);
    }
}
