// The model as a VTK XML rectilinear grid (".vtr"), the form ParaView and VTK open directly.
//
// Coordinates are the cell faces in km, x and y as in the mesh and z as elevation (z = -depth),
// increasing upward so that the model stands right way up; the cell data array "density" holds
// kg/m^3 as Float64. VTK numbers cells x fastest, then y, then z from the bottom up, so the
// layers are written in the reverse of the model's top-down order.
#pragma once

#include <filesystem>

#include "model/cube_model.h"

namespace orvanta::io {

// ASCII data with every digit a double needs, so that the file reads back to the same values.
// Throws Failure, writing nothing, for a density that is not finite or a mesh that is not
// valid, and when the file cannot be written; an earlier file stays as it was.
void write_vtr(const std::filesystem::path& path, const model::CubeModel& model);

}  // namespace orvanta::io
