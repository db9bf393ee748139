// The files of a finished run in its output folder, each replaced only once complete, and the
// one-screen summary.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "invert/run_plan.h"

namespace orvanta::invert {

struct RunTimes {
  double total = 0;  // seconds, up to the files
};

// Every file of the run with the summary (and the report page, when there is one): all are
// written into a staging folder inside the output folder first and moved into place only when
// every one is complete, so a failure (a full disk, a killed run) leaves the earlier results as
// they were. Without a page, an earlier run's report.html is removed after the others are in
// place, so that it never stands beside results it does not show. Throws io::Failure naming the
// file that could not be written.
void write_result_files(const RunPlan& plan, const inversion::InversionResult& result,
                        const std::string& summary,
                        const std::optional<std::string>& report = std::nullopt);

// The summary: stations, mesh, storage, stopping rule, misfit, beta, density range, times.
std::string summary_text(const InvertOptions& options, const RunPlan& plan,
                         const inversion::InversionResult& result, const RunTimes& times);

// Whether the run ended as a run should: at its target misfit or its iteration limit, or
// converged at a fixed beta.
bool run_succeeded(const inversion::InversionResult& result);

// The file names written into the output folder, in the order they are written.
const std::vector<std::string>& result_file_names();

}  // namespace orvanta::invert
