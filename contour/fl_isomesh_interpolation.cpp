#include "fl_isomesh.h"

const int fl_isomesh::sidet[5][3] = {{0, 0, 0}, {0, 2, 1}, {0, 3, 2}, {3, 2, 1}, {1, 0, 3}};

void fl_isomesh::set_2d_triangle_(Geom_Edges<double, 4u, 3u>& cell, int kind) {
  for (int k = 0; k < 3; ++k) work_tri.vert[std::size_t(k)].coord = cell.vert[std::size_t(sidet[kind][k])].coord;
}

void fl_isomesh::add_3d_triangle_mesh_() { edge_cell_mesh.push_back(work_tri); }
