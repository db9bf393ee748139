// Everything a run needs before it computes: the stations with their uncertainties, the mesh,
// the inversion settings and a writable output folder. Made from the options, so that every
// refusal comes before the long work starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "inversion/regularised_inversion.h"
#include "invert/invert_options.h"
#include "invert/storage_plan.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::invert {

struct RunPlan {
  model::Survey survey;
  model::TensorMesh mesh;
  std::string mesh_origin;  // how the mesh was made, for the summary
  inversion::InversionSettings settings;
  std::filesystem::path out;
  StoragePlan storage;
  std::uint64_t memory_available = 0;
};

// Takes each warning as it is found (a station far outside the others), before any refusal.
using WarningSink = std::function<void(const std::string&)>;

// Throws UsageError for an option that cannot be used and io::Failure for a file that cannot
// be read or a folder that cannot be written. `processes` will share the rows, `processes_here`
// of them this machine's memory.
RunPlan plan_run(const InvertOptions& options, std::uint64_t memory_available, int processes = 1,
                 int processes_here = 1, const WarningSink& warn = {});

}  // namespace orvanta::invert
