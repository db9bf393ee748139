// A .vtr file as VTK itself reads it: vtkXMLRectilinearGridReader through the system Python's
// VTK module (Debian python3-vtk9), run by tests/io/read_vtr.py. The test program defines
// ORVANTA_VTK_PYTHON (empty where that module is absent) and ORVANTA_VTR_SCRIPT.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace orvanta::test {

inline bool vtk_reader_available() { return !std::string(ORVANTA_VTK_PYTHON).empty(); }

struct VtkView {
  std::array<int, 3> dimensions{};
  std::array<double, 6> bounds{};
  std::string type;
  long tuples = 0;
  int active = 0;
  std::vector<std::array<double, 4>> cells;  // centre x, y, z and density
  int status = -1;
  std::string output;
};

inline VtkView read_with_vtk(const std::filesystem::path& file) {
  VtkView view;
  const std::string command = std::string("'") + ORVANTA_VTK_PYTHON +
                              "' '" ORVANTA_VTR_SCRIPT "' '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return view;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) view.output += buffer;
  view.status = ::pclose(pipe);
  for (const std::string& line : lines_of(view.output)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "dimensions") {
      for (int& d : view.dimensions) in >> d;
    } else if (key == "bounds") {
      for (double& b : view.bounds) in >> b;
    } else if (key == "density") {
      in >> view.type >> view.tuples >> view.active;
    } else if (key == "cell") {
      std::array<double, 4> cell{};
      for (double& v : cell) in >> v;
      view.cells.push_back(cell);
    }
  }
  return view;
}

// The index of the cell centre equal to `value` within 1e-9 km, or -1.
inline int centre_index(const std::vector<double>& centres, double value) {
  for (std::size_t n = 0; n < centres.size(); ++n)
    if (std::abs(centres[n] - value) < 1e-9) return static_cast<int>(n);
  return -1;
}

}  // namespace orvanta::test
