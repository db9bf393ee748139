// Everything a run needs before it computes: the stations with their uncertainties, the mesh,
// the inversion settings and a writable output folder. Made from the options, so that every
// refusal comes before the long work starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "inversion/regularised_inversion.h"
#include "invert/invert_options.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::invert {

struct RunPlan {
  model::Survey survey;
  model::TensorMesh mesh;
  std::string mesh_origin;  // how the mesh was made, for the summary
  inversion::InversionSettings settings;
  std::filesystem::path out;
  std::uint64_t sensitivity_bytes = 0;
  std::uint64_t memory_available = 0;
};

// Throws UsageError for an option that cannot be used and io::Failure for a file that cannot
// be read or a folder that cannot be written.
RunPlan plan_run(const InvertOptions& options, std::uint64_t memory_available);

// "2.5 GB", "120.0 MB": memory figures in messages and the summary.
std::string bytes_text(std::uint64_t bytes);

}  // namespace orvanta::invert
