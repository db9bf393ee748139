// Contour data: turns a table of scattered observations (x, y, value) into drawable geometry.
// It draws nothing itself; the OpenGL widget derives from it and draws what it holds.
//
// Input columns: 0 is x, 1 is y, the last is the value that is contoured; columns between are
// carried through the normalisation like x and y but not triangulated.
//
// Normalised frame: x and y are centred and divided by one common scale, the larger of the two
// data ranges, so the wider axis spans [-0.5, 0.5] and the survey keeps its proportions; the
// value lands in [0, 1]. Grids and isolines carry that value minus 0.5.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "fl_colorramp.h"
#include "geom.h"
#include "tmatrix.h"

class fl_isomesh {
 public:
  Geom_3D_Mesh<double> map_mesh;  // triangles of the colour map
  // Index 0 is a placeholder, 1 .. n_vertices the data points in ascending x, then the three
  // vertices of the enclosing triangle.
  Geom_Edges<double, 0, 3> mesh_vertices;
  // Cells whose four corners all have a value, corners (x0, y0), (x1, y0), (x1, y1), (x0, y1).
  Geom_Group<double, 4, 3> grid_cells;
  Geom_Contour<double, 3> iso_lines;
  std::vector<double> line_heights;  // one per segment of iso_lines, same order

  // The owner sets grid_nx, grid_ny, n_levels and max_edges before the first set_input_data.
  unsigned grid_nx = 0;
  unsigned grid_ny = 0;
  unsigned n_levels = 0;  // levels are numbered 0 .. n_levels
  double level_step = 0;
  double z_min = 0;     // lowest height of the current grid
  double dens_max = 0;  // kept here by the model view only
  double dens_min = 0;

  TMatrix<double> data_shifted;  // the input less the minimum of each column
  fl_colorramp ramp;
  TMatrix<double> data_norm;
  TMatrix<double> data_limits;          // one [min, max] row per input column
  TMatrix<double> submesh_limits;       // one [low, high] row per input column, data units
  TMatrix<double> submesh_norm_limits;  // the x and y rows of submesh_limits, normalised
  std::vector<double> edge_cell_types;  // kind 1 .. 4 of each triangle of edge_cell_mesh
  Geom_3D_Mesh<double> edge_cell_mesh;  // cells with exactly three valued corners
  unsigned max_edges = 0;  // open edges allowed per inserted point of the triangulation
  Geom_Edges<unsigned int, 0, 3> tri_index;  // the first n_tris are valid
  Geom_Edges<double, 4, 3> work_cell;
  Geom_Vertex<double, 2> circ_center;
  Geom_Vertex<double, 3> tri_p1;
  Geom_Vertex<double, 3> tri_p2;
  Geom_Vertex<double, 3> tri_p3;
  Geom_Edges<double, 2, 2> work_line;
  Geom_3D_Triangle<double> work_tri;
  unsigned n_vertices = 0;
  unsigned max_tris = 0;
  std::array<int, 3> vertex_side{};
  int view_sel = 0;
  int method_sel = 0;
  unsigned n_tris = 0;
  double x_min = 0;  // extent of the normalised data points
  double x_max = 0;
  double y_min = 0;
  double y_max = 0;
  double z_max = 0;   // highest height of the current grid
  double step_x = 0;  // size of one grid cell
  double step_y = 0;
  double dup_eps2 = 1e-9;  // squared distance below which two points are duplicates
  double xy_range = 0;     // the common x and y scale
  double circ_radius = 0;
  std::array<bool, 4> corner_hit{};
  bool keep_first_dup = false;
  bool average_dup = true;
  // The colours span a range centred on the height of value zero, as wide as the larger of its
  // distances to z_min and z_max, so that zero takes the palette's middle colour.
  bool centred_on_zero = false;

  // A zero range divides by zero in the normalisation. These say which results are all
  // numbers, so that a drawing can be refused instead of showing NaN: every column of
  // data_norm but the last, its last column (the value), and submesh_norm_limits (not numbers
  // for data without rows, whose limits are 0/0).
  bool norm_xy_finite = false;
  bool norm_value_finite = false;
  bool submesh_norm_finite = false;

  fl_isomesh();
  virtual ~fl_isomesh() = default;
  fl_isomesh(const fl_isomesh&) = default;
  fl_isomesh& operator=(const fl_isomesh&) = default;
  // A contour object computed in the worker replaces the drawn one without a copy.
  fl_isomesh(fl_isomesh&&) = default;
  fl_isomesh& operator=(fl_isomesh&&) = default;

  virtual void draw() {}

  // Copies what it keeps of d: limits, normalised data, extent, cell sizes, shifted data and
  // sub-area limits (reset to the whole data).
  void set_input_data(const TMatrix<double>& d);
  void initialize_data();
  void initialize_levels_();
  void set_z_levels_(unsigned n);
  // Stored only: the widget keeps its own view and method selection.
  void set_view_mode_(int m);
  void set_method_mode_(int m);
  void set_palette(unsigned p);
  // Fits level_step and the ramp to the current grid's heights and n_levels.
  void update_palette_();

  // i is the input column, j is 0 for the low and 1 for the high limit. The normalised copy
  // follows a change only at the next normalize_submesh_limits.
  double get_submesh_limits(int i, int j);
  void set_submesh_limits(int i, int j, double v);
  void normalize_submesh_limits();
  TMatrix<double> get_normalize_submesh_limits();

  // Triangulation of the normalised points (x, y of data_norm) over their whole convex hull.
  void compute_triangulation_();
  void eval_big_triangle_();
  void delaunay_xz_();
  // Whether (x, y) lies inside or on the triangle tri_p1, tri_p2, tri_p3, either orientation.
  bool is_point_in_triangle_(double x, double y);

  // Grid interpolations: fill grid_cells, edge_cell_mesh, edge_cell_types, z_min and z_max.
  void inverse_distance_interp();
  void lineal_interpolation();
  void nearest_neighbor_interp();
  void set_2d_triangle_(Geom_Edges<double, 4u, 3u>& cell, int kind);
  void add_3d_triangle_mesh_();
  // The value at (x, y) from a triangle's three vertices (x, y, normalised value).
  using Corner = std::span<const double, 3>;
  using CornerValue = double (*)(Corner, Corner, Corner, double x, double y);
  void interpolate_in_triangles_(CornerValue f);

  // Isolines and colour map of the current grid.
  int triangle_type_(double L);
  void line_interpolation_(double L, unsigned kind);
  Geom_Vertex<double, 2> linear_interpolation_(int i, int j, double L, double zmin);
  void add_3d_line_(Geom_Edges<double, 2u, 2u>& seg, double h);
  void add_2d_line_(Geom_Edges<double, 2u, 2u>& seg, double h);
  void add_3d_triangle_();
  void eval_contour_map(bool three_d);
  void eval_color_map();

  // The offset the palette colours a height by: from the low end of the colour range.
  double colour_offset(double height) const {
    return height - (centred_on_zero ? ramp.v_min : z_min);
  }

  // A point of the map in data units and, where the grid has a value there, the value
  // interpolated bilinearly from the four corners of its grid cell, or linearly from the three
  // of a half cell at the edge.
  struct Reading {
    double x = 0, y = 0;
    std::optional<double> value;
  };
  // From normalised x and y.
  Reading reading_at(double x, double y) const;
  // The contoured value, in data units, of a height of the grid.
  double value_at_height(double height) const;

  // Writes the grid nodes inside the sub-area as "x<TAB>y<TAB>value" lines in data units.
  // Returns false, after a message on standard error, when the file cannot be written.
  bool save_xyz_submesh(const char* file);

  // Corners of the half-cell triangle of each kind 1 .. 4 (row 0 unused), and the isoline
  // segment kind for the vertex sides (s0, s1, s2) at index 9 s0 + 3 s1 + s2.
  static const int sidet[5][3];
  static const int typet[27];
};
