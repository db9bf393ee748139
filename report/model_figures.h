// Horizontal slices and vertical sections of a model on its tensor mesh, each cell one flat
// colour on the model's one colour scale, over the mesh's core. Cells that are not active are
// left blank.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/tensor_mesh.h"
#include "report/canvas.h"
#include "report/colour_scale.h"
#include "report/model_cuts.h"

namespace orvanta::report {

// What every picture of one model shares.
struct ModelLook {
  const model::TensorMesh& mesh;
  std::span<const double> values;        // one per cell
  std::span<const std::uint8_t> active;  // one per cell, or empty: every cell
  ColourScale scale;
  std::string bar_label;  // the quantity and its unit
  MeshCore core;
};

// One panel per layer, in a grid, with the lines of the sections drawn and named on them.
Figure slices_figure(const ModelLook& look, std::span<const int> layers,
                     std::span<const Section> sections);

// The section's name: "A" for the first, "B" for the second...
std::string section_name(std::size_t index);

// A vertical section, named at its ends as on the slices (A and A′).
Figure section_figure(const ModelLook& look, const Section& section, const std::string& name);

}  // namespace orvanta::report
