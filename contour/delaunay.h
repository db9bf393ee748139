// Delaunay triangulation of scattered points in the plane, over the whole convex hull.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace orvanta::contour {

struct PlanarTriangulation {
  // Vertex indices (first_index + position of the point), counter-clockwise.
  std::vector<std::array<unsigned, 3>> triangles;
  // Three or more distinct points, all on one line: there is no triangle to make.
  bool collinear = false;
};

// Points that coincide exactly are one vertex: the first of them is used. n distinct points,
// h of them on the convex hull and not all on one line, give 2n - 2 - h triangles.
PlanarTriangulation delaunay_triangulate(std::span<const double> x, std::span<const double> y,
                                         unsigned first_index);

}  // namespace orvanta::contour
