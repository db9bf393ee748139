#include "invert/invert_program.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "common/pending_file.h"
#include "common/results_folder.h"
#include "common/system_memory.h"
#include "invert/invert_options.h"
#include "invert/option_values.h"
#include "invert/plan_exchange.h"
#include "invert/progress_lines.h"
#include "invert/run_outputs.h"
#include "invert/run_plan.h"
#include "invert/run_report.h"
#include "io/failure.h"

namespace orvanta::invert {
namespace {

void write_config_file(const InvertOptions& options, std::ostream& out) {
  common::PendingFile file(options.write_config);
  file.stream() << config_text(options);
  if (!file.written() || !file.commit())
    throw io::Failure(options.write_config, 0, "cannot be written");
  out << "orvanta_invert: parameters written to " << options.write_config << '\n';
}

// An ending that every process shares: a status, and what process 0 prints.
struct Ending {
  int status = 0;
  std::string message;  // for the error stream; empty for none
};

// Runs `stage` on process 0 and hands its ending to every process; the stage reports a
// refusal by throwing.
template <typename Stage>
Ending on_first_process(const ProcessGroup& group, Stage stage) {
  Ending ending;
  if (group.rank() == 0) {
    try {
      stage();
    } catch (const UsageError& e) {
      ending = {2, e.what()};
    } catch (const io::Failure& e) {
      ending = {1, e.what()};
    } catch (const std::bad_alloc&) {
      ending = {1,
                "out of memory; use a larger --cell, a smaller --depth or fewer --padding "
                "cells"};
    }
  }
  std::string packed = std::to_string(ending.status) + '\n' + ending.message;
  group.broadcast(packed);
  const std::size_t newline = packed.find('\n');
  return {std::stoi(packed.substr(0, newline)), packed.substr(newline + 1)};
}

// `held` is process 0's hold on the output folder, taken before anything could fail when the
// folder exists already, or else here once the plan has made it.
int run(const InvertOptions& options, std::ostream& out, std::ostream& err,
        std::uint64_t memory_available, const ProcessGroup& group,
        std::optional<common::ResultsFolder>& held) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const bool speaks = group.rank() == 0;

  RunPlan plan;
  std::string packed;
  const Ending planned = on_first_process(group, [&] {
    plan = plan_run(
        options, memory_available, group.size(), group.processes_here(),
        [&](const std::string& warning) { err << "orvanta_invert: warning: " << warning << '\n'; });
    hold_output_folder(held, plan.out);
    packed = pack_plan(plan);
  });
  if (planned.status != 0) {
    if (speaks) err << "orvanta_invert: " << planned.message << '\n';
    return planned.status;
  }
  group.broadcast(packed);
  if (!speaks) plan = unpack_plan(packed);

  ProgressLines progress(err, options.quiet || !speaks, plan.mesh.cell_count());
  progress.note("sensitivity: " + plan.storage.reason);
  inversion::InversionResult result;
  try {
    result = inversion::invert(
        plan.survey, plan.mesh, plan.settings,
        [&](const inversion::IterationReport& r) {
          progress.iteration(r);
          return true;
        },
        [&](std::size_t done, std::size_t total) { progress.build(done, total); }, group);
  } catch (const std::runtime_error& e) {
    if (speaks) err << "orvanta_invert: " << e.what() << '\n';
    return 1;
  }

  const ResultState state = state_of(result);
  bool report_missing = false;
  const Ending written = on_first_process(group, [&] {
    RunTimes times;
    times.total = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string summary = summary_text(options, plan, result, times);
    const auto report = run_report(options, plan, result, times, err);
    report_missing = options.report == "on" && !report;
    write_result_files(*held, state, plan, result, summary, report);
    out << summary;
  });
  if (written.status != 0) {
    if (speaks) err << "orvanta_invert: " << written.message << '\n';
    return written.status;
  }
  if (state == ResultState::complete) return report_missing ? 1 : 0;
  if (speaks)
    err << "orvanta_invert: the run did not complete (" << inversion::describe(result.outcome.rule)
        << "); its files are in " << results_folder(plan.out, state).string()
        << ", and the results in " << plan.out.string() << " are left as they were\n";
  return 1;
}

}  // namespace

int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_invert_program(args, out, err, common::available_memory());
}

int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::uint64_t memory_available) {
  return run_invert_program(args, out, err, memory_available, LoneProcess());
}

int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::uint64_t memory_available, const ProcessGroup& group) {
  const bool speaks = group.rank() == 0;
  const CommandLine command = parse_command_line(args);
  if (!command.run) {
    if (speaks) (command.exit_status == 0 ? out : err) << command.text;
    return command.exit_status;
  }
  std::optional<common::ResultsFolder> held;
  const Ending prepared = on_first_process(group, [&] {
    if (!command.options.stations.empty()) hold_output_folder(held, command.options.out);
    if (!command.options.write_config.empty()) write_config_file(command.options, out);
  });
  if (prepared.status != 0) {
    if (speaks) err << "orvanta_invert: " << prepared.message << '\n';
    return prepared.status;
  }
  if (command.options.stations.empty()) {
    if (!command.options.write_config.empty()) return 0;
    if (speaks) err << "orvanta_invert: STATIONS: name the station file to invert (see --help)\n";
    return 2;
  }
  return run(command.options, out, err, memory_available, group, held);
}

}  // namespace orvanta::invert
