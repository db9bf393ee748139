// The UBC-GIF 3-D tensor mesh file, as GRAV3D and MAG3D document it (UBC Geophysical Inversion
// Facility, GRAV3D v6 manual, "Mesh file", grav3d.readthedocs.io, content/files/mesh):
//
//   NE NN NZ            cells along easting, northing and the vertical
//   E0 N0 Z0            top south-west corner in metres: easting, northing, elevation
//   dE1 dE2 ... dE_NE   widths west to east, metres
//   dN1 dN2 ... dN_NN   widths south to north, metres
//   dZ1 dZ2 ... dZ_NZ   thicknesses top to bottom, metres
//
// A width may be written "n*w" for n equal widths w, as the manual's example does. The file is
// converted at this edge: our mesh is in km with z depth growing down, so x0 = E0 / 1000,
// y0 = N0 / 1000 and z0 = -Z0 / 1000 (the depth of the top).
#pragma once

#include <filesystem>

#include "model/tensor_mesh.h"

namespace orvanta::io {

// Throws Failure naming the file and line: a count line without three whole positive numbers,
// an origin without three numbers, a width line whose count differs from its axis's, a width
// that is not a positive number, anything after the vertical widths. Blank lines are skipped.
model::TensorMesh read_ubc_mesh(const std::filesystem::path& path);

// Writes every width in full (no "n*w"), so that readers without the repeat form accept it too.
// Throws Failure when the file cannot be written; an earlier file stays as it was.
void write_ubc_mesh(const std::filesystem::path& path, const model::TensorMesh& mesh);

}  // namespace orvanta::io
