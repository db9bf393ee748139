#include "delaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <utility>

namespace orvanta::contour {
namespace {

// Exact predicates: the orientation and in-circle tests never err by rounding, so dense
// survey lines, nearly collinear and cocircular stations triangulate cleanly at any scale.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<unsigned, Kernel>;
using Structure = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Structure>;

using Site = std::pair<Kernel::Point_2, unsigned>;
using SiteOrder =
    CGAL::Spatial_sort_traits_adapter_2<Kernel, CGAL::First_of_pair_property_map<Site>>;

}  // namespace

PlanarTriangulation delaunay_triangulate(std::span<const double> x, std::span<const double> y,
                                         unsigned first_index) {
  std::vector<Site> sites;
  sites.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    sites.emplace_back(Kernel::Point_2(x[i], y[i]), first_index + unsigned(i));

  // The insertion order of the library's own range insertion (a seeded shuffle, then a
  // multiscale Hilbert sort, which keeps every point location walk short), reached by sorting
  // the sites themselves rather than indices into them: the sort makes the same comparisons
  // and moves, so the triangles and their order are the same, without a cache miss per
  // comparison.
  CGAL::spatial_sort(sites.begin(), sites.end(), SiteOrder());
  Delaunay dt;
  Delaunay::Face_handle hint;
  for (const auto& [point, index] : sites) {
    const std::size_t vertices_before = dt.number_of_vertices();
    const Delaunay::Vertex_handle v = dt.insert(point, hint);
    // An exact repeat returns the vertex already there, which keeps the smaller index.
    if (dt.number_of_vertices() > vertices_before || index < v->info()) v->info() = index;
    hint = v->face();
  }

  PlanarTriangulation result;
  result.collinear = dt.dimension() == 1 && dt.number_of_vertices() >= 3;
  if (dt.dimension() < 2) return result;
  result.triangles.reserve(dt.number_of_faces());
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
    result.triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  return result;
}

}  // namespace orvanta::contour
