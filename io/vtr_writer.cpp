#include "io/vtr_writer.h"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/pending_file.h"
#include "io/failure.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

constexpr int kValuesPerLine = 6;

void write_array(std::ostream& out, const char* name, const std::vector<double>& values) {
  out << "        <DataArray type=\"Float64\" Name=\"" << name << "\" format=\"ascii\">";
  for (std::size_t v = 0; v < values.size(); ++v)
    out << (v % kValuesPerLine == 0 ? "\n          " : " ") << shortest_text(values[v]);
  out << "\n        </DataArray>\n";
}

std::vector<double> elevations(const model::TensorMesh& mesh) {
  std::vector<double> z;
  const auto depths = mesh.z_nodes();
  // + 0.0 writes a face at depth 0 as "0", not "-0".
  for (auto d = depths.rbegin(); d != depths.rend(); ++d) z.push_back(-*d + 0.0);
  return z;
}

// Densities in VTK's order: layers from the bottom up.
std::vector<double> bottom_up(const model::CubeModel& model) {
  const auto& mesh = model.mesh;
  std::vector<double> out;
  out.reserve(model.density.size());
  for (int k = mesh.nz() - 1; k >= 0; --k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i) out.push_back(model.density[mesh.cell_index(i, j, k)]);
  return out;
}

}  // namespace

void write_vtr(const std::filesystem::path& path, const model::CubeModel& model) {
  const auto& mesh = model.mesh;
  if (const std::string problem = model::mesh_problem(mesh); !problem.empty())
    throw Failure(path, 0, "not written: " + problem);
  if (model.density.size() != mesh.cell_count())
    throw std::invalid_argument("write_vtr: one density per cell of the mesh");
  for (std::size_t c = 0; c < model.density.size(); ++c)
    if (!std::isfinite(model.density[c]))
      throw Failure(
          path, 0,
          "not written: the density of cell " + std::to_string(c + 1) + " is not a finite number");

  const std::string extent = "0 " + std::to_string(mesh.nx()) + " 0 " + std::to_string(mesh.ny()) +
                             " 0 " + std::to_string(mesh.nz());
  common::PendingFile file(path);
  auto& out = file.stream();
  out << "<?xml version=\"1.0\"?>\n"
         "<!-- Density model. x, y: km (x east, y north where the stations were projected).\n"
         "     z: km of elevation, positive up (z = -depth below the ground).\n"
         "     density: cell data, kg/m^3; a positive density gives a positive gz (down). -->\n"
         "<VTKFile type=\"RectilinearGrid\" version=\"1.0\" byte_order=\"LittleEndian\">\n"
      << "  <RectilinearGrid WholeExtent=\"" << extent << "\">\n"
      << "    <Piece Extent=\"" << extent << "\">\n"
      << "      <CellData Scalars=\"density\">\n";
  write_array(out, "density", bottom_up(model));
  out << "      </CellData>\n"
         "      <Coordinates>\n";
  write_array(out, "x", mesh.x_nodes());
  write_array(out, "y", mesh.y_nodes());
  write_array(out, "z", elevations(mesh));
  out << "      </Coordinates>\n"
         "    </Piece>\n"
         "  </RectilinearGrid>\n"
         "</VTKFile>\n";
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

}  // namespace orvanta::io
