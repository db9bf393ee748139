// Small builders shared by the contour tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "fl_isomesh.h"

namespace contour_test {

using Rows = std::initializer_list<std::vector<double>>;

inline TMatrix<double> matrix(const std::vector<std::vector<double>>& rows) {
  TMatrix<double> m(static_cast<unsigned>(rows.size()),
                    rows.empty() ? 3u : static_cast<unsigned>(rows.front().size()));
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) m[int(i)][unsigned(j)] = rows[i][j];
  return m;
}

// A widget-like owner: grid and levels set before the first data.
inline fl_isomesh owner(unsigned nx = 100, unsigned ny = 100) {
  fl_isomesh c;
  c.grid_nx = nx;
  c.grid_ny = ny;
  c.n_levels = 40;
  c.max_edges = 150000;
  return c;
}

// x, y and value of every line of a station file; empty when the file is absent.
inline std::vector<std::vector<double>> read_stations(const std::filesystem::path& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double x, y, v;
    if (fields >> x >> y >> v) rows.push_back({x, y, v});
  }
  return rows;
}

}  // namespace contour_test
