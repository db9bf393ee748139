#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "column_range.h"
#include "delaunay.h"
#include "fl_isomesh.h"
#include "point_in_triangle.h"

namespace {

struct Point {
  double x, y, value;
};

// Merges points closer than sqrt(eps2) in the plane. Points are visited in ascending x; each
// point not merged yet takes in every later one within reach of it, averaging the values or
// keeping its own. A hash of square bins finds the neighbours, so dense survey lines and
// repeated stations cost linear time. The bins are twice the reach wide, so that a pair within
// reach is never more than one bin apart, however the divisions round. Points whose
// coordinates are not numbers are never merged.
std::vector<Point> merge_duplicates(const std::vector<Point>& sorted, double eps2, bool keep_first,
                                    bool average) {
  if (!(eps2 > 0)) return sorted;
  const double width = 2 * std::sqrt(eps2);
  const auto bin = [width](double v) -> std::optional<std::int64_t> {
    const double b = std::floor(v / width);
    if (!(std::abs(b) < 1e15)) return std::nullopt;
    return static_cast<std::int64_t>(b);
  };
  const auto pack = [](std::int64_t ix, std::int64_t iy) {
    return (static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull) ^
           static_cast<std::uint64_t>(iy);
  };
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
  cells.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto ix = bin(sorted[i].x), iy = bin(sorted[i].y);
    if (ix && iy) cells[pack(*ix, *iy)].push_back(i);
  }

  std::vector<bool> merged(sorted.size(), false);
  std::vector<Point> kept;
  kept.reserve(sorted.size());
  for (std::size_t u = 0; u < sorted.size(); ++u) {
    if (merged[u]) continue;
    Point p = sorted[u];
    double sum = p.value;
    int count = 1;
    const auto ix = bin(p.x), iy = bin(p.y);
    if (!ix || !iy) {
      kept.push_back(p);
      continue;
    }
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = cells.find(pack(*ix + dx, *iy + dy));
        if (found == cells.end()) continue;
        for (std::size_t w : found->second) {
          if (w <= u || merged[w]) continue;
          const double ex = sorted[w].x - p.x, ey = sorted[w].y - p.y;
          if (ey * ey + ex * ex >= eps2) continue;
          merged[w] = true;
          if (!keep_first && average) sum += sorted[w].value, ++count;
        }
      }
    if (average && count > 1) p.value = sum / count;
    kept.push_back(p);
  }
  return kept;
}

}  // namespace

void fl_isomesh::compute_triangulation_() {
  std::tie(x_min, x_max) = orvanta::contour::column_range(data_norm, 0);
  std::tie(y_min, y_max) = orvanta::contour::column_range(data_norm, 1);

  const unsigned n = data_norm.n_rows;
  max_tris = 20 * n + 200;
  std::vector<Point> points(n);
  for (unsigned m = 0; m < n; ++m) {
    const TVector<double>& row = data_norm[static_cast<int>(m)];
    points[m] = {row[0], row[1], row[2]};
  }
  // Points with equal x keep their input order.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.x < b.x; });
  if (keep_first_dup || average_dup)
    points = merge_duplicates(points, dup_eps2, keep_first_dup, average_dup);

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
