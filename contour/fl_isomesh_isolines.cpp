// Isolines by marching triangles, and the colour-map mesh, over the current grid.
//
// Level offsets are measured from z_min and rounded to single precision, both for the side of a
// vertex and for the height of the segments, so every line lies at z_min plus a float multiple
// of level_step.
#include <array>
#include <cmath>
#include <cstddef>

#include "fl_isomesh.h"

// Rows s0 = 0, 1, 2; within a row s1 then s2. A vertex alone on the level touches the isoline
// without crossing it, so it gives no segment; neither does a triangle lying flat on the level.
const int fl_isomesh::typet[27] = {0, 0, 8, 0, 2, 6, 9, 5, 7, 0, 3, 4, 1, 0,
                                   1, 4, 3, 0, 7, 5, 9, 6, 2, 0, 8, 0, 0};

namespace {

// The two half-cell kinds that tile a full cell, in the order they are visited. The diagonal
// joins the pair of corners lying farther, in sum, from the middle of the value range; ties go
// to the diagonal 1-3.
std::array<int, 2> cell_split(const Geom_Edges<double, 4, 3>& cell) {
  const auto h = [&cell](std::size_t c) { return std::fabs(cell.vert[c].coord[2]); };
  if (h(0) + h(2) > h(1) + h(3)) return {1, 2};
  return {3, 4};
}

bool is_half_cell_kind(double kind) {
  return kind == 1.0 || kind == 2.0 || kind == 3.0 || kind == 4.0;
}

// Loads every triangle of the grid into c.work_tri in turn and calls visit: the two triangles
// of each full cell, then the half cells.
template <typename Visit>
void for_each_grid_triangle(fl_isomesh& c, Visit visit) {
  for (auto& cell : c.grid_cells.polys)
    for (const int kind : cell_split(cell)) {
      c.set_2d_triangle_(cell, kind);
      visit();
    }
  const auto& half = c.edge_cell_mesh.tris;
  for (std::size_t t = 0; t < half.size(); ++t) {
    if (t >= c.edge_cell_types.size() || !is_half_cell_kind(c.edge_cell_types[t])) continue;
    for (std::size_t v = 0; v < 3; ++v) c.work_tri.vert[v].coord = half[t].vert[v].coord;
    visit();
  }
}

// 0 below the level, 1 on it, 2 above.
int level_side(double offset, double level) {
  if (offset > level) return 2;
  if (offset < level) return 0;
  return 1;
}

}  // namespace

int fl_isomesh::triangle_type_(double L) {
  for (std::size_t v = 0; v < 3; ++v)
    vertex_side[v] = level_side(work_tri.vert[v].coord[2] - z_min, L);
  return typet[9 * vertex_side[0] + 3 * vertex_side[1] + vertex_side[2]];
}

void fl_isomesh::line_interpolation_(double L, unsigned kind) {
  const auto vertex = [this](std::size_t i) {
    Geom_Vertex<double, 2> p;
    p.coord[0] = work_tri.vert[i].coord[0];
    p.coord[1] = work_tri.vert[i].coord[1];
    return p;
  };
  const auto cross = [this, L](int i, int j) { return linear_interpolation_(i, j, L, z_min); };
  const auto set = [this](const Geom_Vertex<double, 2>& a, const Geom_Vertex<double, 2>& b) {
    work_line.vert[0] = a;
    work_line.vert[1] = b;
  };
  switch (kind) {
    case 1:
      set(vertex(0), vertex(1));
      break;
    case 2:
      set(vertex(1), vertex(2));
      break;
    case 3:
      set(vertex(2), vertex(0));
      break;
    case 4:
      set(vertex(0), cross(1, 2));
      break;
    case 5:
      set(vertex(2), cross(0, 1));
      break;
    case 6:
      set(vertex(1), cross(0, 2));
      break;
    case 7:
      set(cross(0, 2), cross(0, 1));
      break;
    case 8:
      set(cross(1, 2), cross(0, 2));
      break;
    case 9:
      set(cross(0, 1), cross(2, 1));
      break;
    default:
      break;
  }
}

// Offsets are always taken from the member z_min; the last argument only mirrors what callers
// pass. The two ends of a crossed edge lie on opposite sides, so hj - hi is never zero.
Geom_Vertex<double, 2> fl_isomesh::linear_interpolation_(int i, int j, double L, double) {
  const auto& pi = work_tri.vert[static_cast<std::size_t>(i)].coord;
  const auto& pj = work_tri.vert[static_cast<std::size_t>(j)].coord;
  const double t = (L - (pi[2] - z_min)) / (pj[2] - pi[2]);
  Geom_Vertex<double, 2> p;
  p.coord[0] = pi[0] + t * (pj[0] - pi[0]);
  p.coord[1] = pi[1] + t * (pj[1] - pi[1]);
  return p;
}

void fl_isomesh::add_3d_line_(Geom_Edges<double, 2u, 2u>& seg, double h) {
  line_heights.push_back(h);
  Geom_Edges<double, 2, 3> line;
  for (std::size_t v = 0; v < 2; ++v)
    line.vert[v].coord = {seg.vert[v].coord[0], seg.vert[v].coord[1], h};
  iso_lines.lines.push_back(line);
  ++iso_lines.n_lines;
}

void fl_isomesh::add_2d_line_(Geom_Edges<double, 2u, 2u>&, double h) { line_heights.push_back(h); }

void fl_isomesh::add_3d_triangle_() { map_mesh.push_back(work_tri); }

// Segments are not joined into polylines: level after level, each in the order of the cells.
void fl_isomesh::eval_contour_map(bool three_d) {
  update_palette_();
  if (three_d) {
    iso_lines.lines.clear();
    iso_lines.n_lines = 0;
  }
  line_heights.clear();
  for (unsigned k = 0; k <= n_levels; ++k) {
    const double level = static_cast<float>(k * level_step);
    const double height = level + z_min;
    for_each_grid_triangle(*this, [&] {
      const int kind = triangle_type_(level);
      if (kind == 0) return;
      line_interpolation_(level, static_cast<unsigned>(kind));
      if (three_d)
        add_3d_line_(work_line, height);
      else
        add_2d_line_(work_line, height);
    });
  }
}

void fl_isomesh::eval_color_map() {
  map_mesh.tris.clear();
  update_palette_();
  for_each_grid_triangle(*this, [this] { add_3d_triangle_(); });
}
