// Value containers for the contour geometry: points, polygons with a fixed number of corners,
// polygon lists, isoline segments and triangle lists. Coordinates are in the normalised frame
// of fl_isomesh (x and y in about [-0.5, 0.5], the third coordinate a value or height).
//
// T is the coordinate type, N the coordinates per vertex, M the vertices per polygon (0 for a
// list sized at run time). Copies are deep; owners read and write the members directly.
//
// A vertex holds its N coordinates in place, so that a list of vertices is one contiguous block:
// a triangulation of a million points fills its vertex and triangle lists without an allocation
// per entry.
#pragma once

#include <array>
#include <vector>

template <typename T, unsigned N>
struct Geom_Vertex {
  unsigned dim = N;
  std::array<T, N> coord{};  // x, y[, value]
};

// Assignment copies the whole vertex list, so a run-time sized list (M = 0) takes the source's
// length instead of writing past its own end.
template <typename T, unsigned M, unsigned N>
struct Geom_Edges {
  unsigned n_vert = M;
  unsigned n_filled = 0;  // carried along with copies; nothing depends on it
  std::vector<Geom_Vertex<T, N>> vert = std::vector<Geom_Vertex<T, N>>(M);
};

template <typename T, unsigned M, unsigned N>
struct Geom_Group {
  unsigned n_polys = 0;
  std::vector<Geom_Edges<T, M, N>> polys;

  // Stores a copy: owners keep reusing their work polygon after adding it.
  void add(const Geom_Edges<T, M, N>& e) {
    polys.push_back(e);
    ++n_polys;
  }
};

// Isoline segments; the owner increments n_lines for every segment it appends.
template <typename T, unsigned N>
struct Geom_Contour {
  unsigned n_lines = 0;
  std::vector<Geom_Edges<T, 2, N>> lines;
};

template <typename T>
struct Geom_3D_Triangle : Geom_Edges<T, 3, 3> {};

template <typename T>
struct Geom_3D_Mesh {
  std::vector<Geom_3D_Triangle<T>> tris;

  // Stores a copy, like Geom_Group::add.
  void push_back(const Geom_3D_Triangle<T>& t) { tris.push_back(t); }
};
