#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "column_range.h"
#include "delaunay.h"
#include "fl_isomesh.h"
#include "near_duplicates.h"
#include "point_in_triangle.h"
#include "x_order.h"

using orvanta::contour::ValuedPoint;

void fl_isomesh::compute_triangulation_() {
  std::tie(x_min, x_max) = orvanta::contour::column_range(data_norm, 0);
  std::tie(y_min, y_max) = orvanta::contour::column_range(data_norm, 1);

  const unsigned n = data_norm.n_rows;
  max_tris = 20 * n + 200;
  std::vector<ValuedPoint> points(n);
  for (unsigned m = 0; m < n; ++m) {
    const TVector<double>& row = data_norm[static_cast<int>(m)];
    points[m] = {row[0], row[1], row[2]};
  }
  orvanta::contour::sort_by_x(points);
  if (keep_first_dup || average_dup)
    points = orvanta::contour::merge_near_duplicates(points, dup_eps2, keep_first_dup, average_dup);

  n_vertices = static_cast<unsigned>(points.size());
  mesh_vertices.n_vert = n_vertices + 4;
  mesh_vertices.vert.assign(n_vertices + 4, Geom_Vertex<double, 3>{});
  for (unsigned m = 0; m < n_vertices; ++m)
    mesh_vertices.vert[m + 1].coord = {points[m].x, points[m].y, points[m].value};
  delaunay_xz_();
}

// A triangle around every point, twice the extent away; no triangle of the result uses it,
// but its vertices stay in their slots after the data points.
void fl_isomesh::eval_big_triangle_() {
  const double d = (x_max - x_min) > (y_max - y_min) ? x_max - x_min : y_max - y_min;
  const double xm = (x_max + x_min) * 0.5, ym = (y_max + y_min) * 0.5;
  const unsigned n = n_vertices;
  mesh_vertices.vert[n + 1].coord = {xm - 2 * d, ym - d, 0.0};
  mesh_vertices.vert[n + 2].coord = {xm, ym + 2 * d, 0.0};
  mesh_vertices.vert[n + 3].coord = {xm + 2 * d, ym - d, 0.0};
}

// The Delaunay triangulation of vertices 1 .. n_vertices over their whole convex hull. Points
// whose normalised coordinates are not numbers (a survey of one position) take no part.
void fl_isomesh::delaunay_xz_() {
  eval_big_triangle_();
  std::vector<double> xs, ys;
  std::vector<unsigned> index;
  xs.reserve(n_vertices), ys.reserve(n_vertices), index.reserve(n_vertices);
  for (unsigned v = 1; v <= n_vertices; ++v) {
    const auto& c = mesh_vertices.vert[v].coord;
    if (!std::isfinite(c[0]) || !std::isfinite(c[1])) continue;
    xs.push_back(c[0]), ys.push_back(c[1]), index.push_back(v);
  }
  const auto result = orvanta::contour::delaunay_triangulate(xs, ys, 0);
  if (result.collinear) std::printf("colinear points\n");

  n_tris = static_cast<unsigned>(result.triangles.size());
  tri_index.n_vert = n_tris;
  tri_index.vert.assign(n_tris, Geom_Vertex<unsigned, 3>{});
  for (unsigned t = 0; t < n_tris; ++t) {
    const auto& tri = result.triangles[t];
    tri_index.vert[t].coord = {index[tri[0]], index[tri[1]], index[tri[2]]};
  }
}

bool fl_isomesh::is_point_in_triangle_(double x, double y) {
  return orvanta::contour::point_in_triangle(tri_p1.coord[0], tri_p1.coord[1], tri_p2.coord[0],
                                             tri_p2.coord[1], tri_p3.coord[0], tri_p3.coord[1], x,
                                             y);
}
