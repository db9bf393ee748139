// The files of a finished run in its output folder, replaced as one set, and the one-screen
// summary.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/results_folder.h"
#include "invert/run_plan.h"

namespace orvanta::invert {

struct RunTimes {
  double total = 0;  // seconds, up to the files
};

// What a set of files holds: the answer of a run that ended as a run should, or a model short
// of that (a run that stopped above its target, say). Each state has its own folder, so that
// files short of an answer never replace complete results.
enum class ResultState {
  complete,    // in the output folder itself
  unfinished,  // in its sub-folder "unfinished"
};


ResultState state_of(const inversion::InversionResult& result);

// The folder of the files of `state` in the output folder `out`.
std::filesystem::path results_folder(const std::filesystem::path& out, ResultState state);

// Holds the output folder `out` for this run, once it exists (common::ResultsFolder: no other
// run writes there meanwhile, and what killed runs left there is undone first). Throws
// io::Failure naming the folder when another run holds it or it cannot be locked. Does nothing
// when `held` holds a folder already, or `out` is not yet a folder.
void hold_output_folder(std::optional<common::ResultsFolder>& held,
                        const std::filesystem::path& out);

// Every file of the run with the summary, replacing the earlier files of `state` in the held
// folder as one set: written into a staging folder first and moved into place only when every
// one is complete, so a failure (a full disk, a killed run) leaves the earlier set as it was.
// Complete results also remove the unfinished set, which they outdate. Throws io::Failure naming
// the file that could not be written.
// The report page, when there is one, is one more file of the set; without one, an earlier
// run's report.html in that folder is removed after the others are in place, so that it never
// stands beside results it does not show.
void write_result_files(const common::ResultsFolder& held, ResultState state, const RunPlan& plan,
                        const inversion::InversionResult& result, const std::string& summary,
                        const std::optional<std::string>& report = std::nullopt);

// The summary: stations, mesh, storage, stopping rule, misfit, beta, density range, times, and
// the folder of the files.
std::string summary_text(const InvertOptions& options, const RunPlan& plan,
                         const inversion::InversionResult& result, const RunTimes& times);

// Whether the run ended as a run should: at its target misfit or its iteration limit, or
// converged at a fixed beta.
bool run_succeeded(const inversion::InversionResult& result);

// The file names of a set, in the order they are written.
const std::vector<std::string>& result_file_names();

}  // namespace orvanta::invert
