// Which storage the sensitivity of a run gets, and why: dense double where it takes at most
// half the memory allowed, dense float where it fits, compressed rows where those fit, else a
// refusal with the figures. The memory allowed is what is free, shared among the processes of
// this machine, or the --memory cap when that is smaller.
#pragma once

#include <cstdint>
#include <string>

#include "inversion/regularised_inversion.h"
#include "invert/invert_options.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::invert {

struct StoragePlan {
  inversion::Storage storage = inversion::Storage::dense_float;
  double accuracy = inversion::kDefaultAccuracy;
  std::uint64_t bytes = 0;    // the rows of the largest process's block; estimated when compressed
  std::uint64_t allowed = 0;  // what they may take, per process
  std::string reason;         // one line for the log and the summary
};

// Throws UsageError for an unusable --storage, --memory or --accuracy, or when no storage
// fits. `processes` share the rows; `processes_here` of them share this machine's memory.
StoragePlan plan_storage(const InvertOptions& options, const model::Survey& survey,
                         const model::TensorMesh& mesh,
                         const inversion::InversionSettings& settings,
                         std::uint64_t memory_available, int processes, int processes_here);

// "8G", "500M", "1.5GB", "64 MiB": bytes. Throws UsageError naming --memory otherwise.
std::uint64_t parse_memory(const std::string& text);

// "2.5 GB", "120.0 MB": memory figures in messages and the summary.
std::string bytes_text(std::uint64_t bytes);

// How the storage is described in the summary.
std::string storage_name(inversion::Storage storage);

}  // namespace orvanta::invert
