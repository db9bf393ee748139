#include "invert/storage_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/format_text.h"
#include "inversion/cell_weights.h"
#include "invert/option_values.h"
#include "io/failure.h"
#include "io/number.h"

namespace orvanta::invert {
namespace {

using common::format_text;
using inversion::Storage;

// Rows sampled to estimate the size of compressed rows.
constexpr std::size_t kSampledRows = 16;
// Compressed rows vary from station to station; the estimate is kept this far below the limit.
constexpr double kEstimateMargin = 1.25;

Storage storage_asked(const std::string& name) {
  if (name == "double") return Storage::dense_double;
  if (name == "float") return Storage::dense_float;
  return Storage::wavelet;
}

std::vector<double> compression_weights(const model::Survey& survey, const model::TensorMesh& mesh,
                                        const inversion::InversionSettings& s) {
  // Sensitivity weights need every row; the depth weights of the default exponent stand in
  // for them in the estimate.
  if (s.weighting == inversion::Weighting::none)
    return std::vector<double>(mesh.cell_count(), 1.0);
  const double exponent = s.weighting == inversion::Weighting::depth ? s.depth_exponent : 2.0;
  return inversion::depth_weights(mesh, survey, exponent);
}

}  // namespace

std::string bytes_text(std::uint64_t bytes) {
  const double b = double(bytes);
  if (b >= 1e9) return format_text("%.1f GB", b / 1e9);
  if (b >= 1e6) return format_text("%.1f MB", b / 1e6);
  return format_text("%.1f kB", b / 1e3);
}

std::string storage_name(Storage storage) {
  switch (storage) {
    case Storage::dense_double:
      return "dense, double precision";
    case Storage::dense_float:
      return "dense, single precision";
    case Storage::wavelet:
      return "wavelet-compressed rows";
  }
  return {};
}

std::uint64_t parse_memory(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                               text[end] == '.'))
    ++end;
  const auto number = io::parse_number(text.substr(0, end));
  std::string unit = text.substr(end);
  unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
  for (char& c : unit) c = char(std::toupper(static_cast<unsigned char>(c)));
  double scale = 0;
  for (const auto& [name, factor] : {std::pair{"K", 1e3}, {"KB", 1e3}, {"KIB", 1024.0},
                                     {"M", 1e6}, {"MB", 1e6}, {"MIB", 1048576.0},
                                     {"G", 1e9}, {"GB", 1e9}, {"GIB", 1073741824.0},
                                     {"T", 1e12}, {"TB", 1e12}, {"TIB", 1099511627776.0}})
    if (unit == name) scale = factor;
  if (!number || !(*number > 0) || scale == 0)
    throw UsageError("--memory: " + io::quoted_excerpt(text) +
                     " is not an amount of memory; write e.g. 8G or 500M");
  const double bytes = *number * scale;
  return bytes >= 1.8e19 ? std::uint64_t(-1) : std::uint64_t(bytes);
}

StoragePlan plan_storage(const InvertOptions& o, const model::Survey& survey,
                         const model::TensorMesh& mesh,
                         const inversion::InversionSettings& settings,
                         std::uint64_t memory_available, int processes, int processes_here) {
  StoragePlan plan;
  if (o.accuracy != 0) {
    if (!(o.accuracy > 0 && o.accuracy < 1))
      throw UsageError("--accuracy: give a relative error between 0 and 1, e.g. 0.02");
    plan.accuracy = o.accuracy;
  }
  plan.allowed = memory_available / std::uint64_t(std::max(processes_here, 1));
  std::string allowed_how = "free";
  if (!o.memory.empty()) {
    const std::uint64_t cap = parse_memory(o.memory);
    if (cap < plan.allowed) plan.allowed = cap, allowed_how = "allowed by --memory";
  }
  if (processes_here > 1 && allowed_how == "free")
    allowed_how = format_text("free for each of the %d processes on this machine", processes_here);

  // The largest block of rows any process holds.
  const std::size_t nd = inversion::rows_of(survey.stations.size(), 0, std::max(processes, 1)).count;
  const std::size_t nc = mesh.cell_count();
  const std::uint64_t dense_double = inversion::sensitivity_bytes(nd, nc, Storage::dense_double);
  const std::uint64_t dense_float = inversion::sensitivity_bytes(nd, nc, Storage::dense_float);
  const std::string allowed = bytes_text(plan.allowed) + " " + allowed_how;
  const std::string stations =
      processes > 1 ? format_text("%zu stations per process", nd) : format_text("%zu stations", nd);

  const std::string figures =
      format_text("the sensitivity of %s x %zu cells", stations.c_str(), nc);
  // Told from the cell count before the estimate allocates anything, since the estimate and the
  // build hold this much whatever the number of stations.
  const std::uint64_t working = inversion::compression_working_bytes(nc, settings.threads);
  auto compressed_bytes = [&](const std::string& dense_figures) {
    if (working > plan.allowed)
      throw UsageError(format_text(
          "%s needs %s; compressing its rows holds %s at once (the cell weights, and each "
          "thread's row with its transform), and %s: use a larger --cell, a smaller --depth, "
          "fewer --padding cells or fewer --threads",
          figures.c_str(), dense_figures.c_str(), bytes_text(working).c_str(), allowed.c_str()));
    const auto estimate = inversion::estimate_compressed_bytes(
        survey, mesh, compression_weights(survey, mesh, settings), plan.accuracy, kSampledRows,
        settings.threads);
    return std::uint64_t(double(estimate) * double(nd) / double(survey.stations.size()));
  };
  // The compressed rows kept, with room for their variation from station to station, and what
  // compressing them holds besides.
  const auto compressed_need = [&](std::uint64_t bytes) {
    return double(bytes) * kEstimateMargin + double(working);
  };

  if (o.storage != "auto") {
    plan.storage = storage_asked(o.storage);
    plan.bytes = plan.storage == Storage::dense_double ? dense_double
                 : plan.storage == Storage::dense_float
                     ? dense_float
                     : compressed_bytes(bytes_text(dense_float) + " in single precision");
    const double needed =
        plan.storage == Storage::wavelet ? compressed_need(plan.bytes) : double(plan.bytes);
    if (needed > double(plan.allowed))
      throw UsageError(format_text(
          "%s needs %s as %s (--storage %s), and %s: use --storage auto, a larger --cell, a "
          "smaller --depth, fewer --padding cells or more processes",
          figures.c_str(), bytes_text(plan.bytes).c_str(), storage_name(plan.storage).c_str(),
          o.storage.c_str(), allowed.c_str()));
    plan.reason = format_text("%s as asked (--storage %s): %s of %s", storage_name(plan.storage).c_str(),
                              o.storage.c_str(), bytes_text(plan.bytes).c_str(), allowed.c_str());
    return plan;
  }
  if (dense_double <= plan.allowed / 2) {
    plan.storage = Storage::dense_double, plan.bytes = dense_double;
    plan.reason = format_text("%s: %s, at most half of the %s", storage_name(plan.storage).c_str(),
                              bytes_text(dense_double).c_str(), allowed.c_str());
    return plan;
  }
  if (dense_float <= plan.allowed) {
    plan.storage = Storage::dense_float, plan.bytes = dense_float;
    plan.reason = format_text(
        "%s: %s of the %s; double precision would take %s, more than half",
        storage_name(plan.storage).c_str(), bytes_text(dense_float).c_str(), allowed.c_str(),
        bytes_text(dense_double).c_str());
    return plan;
  }
  plan.storage = Storage::wavelet;
  plan.bytes = compressed_bytes(bytes_text(dense_float) + " even in single precision");
  if (compressed_need(plan.bytes) > double(plan.allowed))
    throw UsageError(format_text(
        "%s needs %s even in single precision and about %s compressed at accuracy %g, and %s: "
        "use a larger --cell, a smaller --depth, fewer --padding cells, a larger --accuracy or "
        "more processes",
        figures.c_str(), bytes_text(dense_float).c_str(), bytes_text(plan.bytes).c_str(),
        plan.accuracy, allowed.c_str()));
  plan.reason = format_text(
      "%s at accuracy %g: about %s of the %s; single precision would take %s",
      storage_name(plan.storage).c_str(), plan.accuracy, bytes_text(plan.bytes).c_str(),
      allowed.c_str(), bytes_text(dense_float).c_str());
  return plan;
}

}  // namespace orvanta::invert
