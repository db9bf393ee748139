// The UBC-GIF model file: one value per cell of a UBC-GIF mesh, one to a line, the vertical
// fastest from the top down, then easting from west to east, then northing from south to north
// (UBC Geophysical Inversion Facility, GRAV3D v6 manual, "Model file",
// grav3d.readthedocs.io, content/files/model). GRAV3D's density models hold density contrast
// in g/cm^3.
//
// Values pass in and out in TensorMesh::cell_index order (x fastest, then y, then depth from
// the top); the reordering happens only here.
#pragma once

#include <filesystem>
#include <limits>
#include <span>
#include <vector>

#include "model/cube_model.h"
#include "model/tensor_mesh.h"

namespace orvanta::io {

// Numbers may also share a line; blank lines are skipped. Throws Failure naming the file and
// line for a value that is not a number or lies beyond ±largest (in `unit`), or when the count
// of values differs from the mesh's cell count.
std::vector<double> read_ubc_model(const std::filesystem::path& path, const model::TensorMesh& mesh,
                                   double largest = std::numeric_limits<double>::max(),
                                   const char* unit = "");

// One value per cell in cell_index order. Throws Failure, writing nothing, for a value that is
// not finite, and when the file cannot be written; an earlier file stays as it was.
void write_ubc_model(const std::filesystem::path& path, const model::TensorMesh& mesh,
                     std::span<const double> values);

// Densities in kg/m^3 in the model, in g/cm^3 in the file, the unit GRAV3D reads and writes;
// read within ±io::kMaxDensity.
model::CubeModel read_ubc_density(const std::filesystem::path& path, const model::TensorMesh& mesh);
void write_ubc_density(const std::filesystem::path& path, const model::CubeModel& model);

}  // namespace orvanta::io
