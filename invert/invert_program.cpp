#include "invert/invert_program.h"

#include <chrono>
#include <ostream>

#include "common/pending_file.h"
#include "common/system_memory.h"
#include "invert/invert_options.h"
#include "invert/option_values.h"
#include "invert/progress_lines.h"
#include "invert/run_outputs.h"
#include "invert/run_plan.h"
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

int run(const InvertOptions& options, std::ostream& out, std::ostream& err,
        std::uint64_t memory_available) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const RunPlan plan = plan_run(options, memory_available);

  ProgressLines progress(err, options.quiet, plan.mesh.cell_count());
  const auto result = inversion::invert(
      plan.survey, plan.mesh, plan.settings,
      [&](const inversion::IterationReport& r) {
        progress.iteration(r);
        return true;
      },
      [&](std::size_t done, std::size_t total) { progress.build(done, total); });

  RunTimes times;
  times.total = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string summary = summary_text(options, plan, result, times);
  write_result_files(plan, result, summary);
  out << summary;
  return run_succeeded(result) ? 0 : 1;
}

}  // namespace

int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_invert_program(args, out, err, common::available_memory());
}

int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::uint64_t memory_available) {
  const CommandLine command = parse_command_line(args);
  if (!command.run) {
    (command.exit_status == 0 ? out : err) << command.text;
    return command.exit_status;
  }
  try {
    if (!command.options.write_config.empty()) {
      write_config_file(command.options, out);
      if (command.options.stations.empty()) return 0;
    }
    if (command.options.stations.empty())
      throw UsageError("STATIONS: name the station file to invert (see --help)");
    return run(command.options, out, err, memory_available);
  } catch (const UsageError& e) {
    err << "orvanta_invert: " << e.what() << '\n';
    return 2;
  } catch (const io::Failure& e) {
    err << "orvanta_invert: " << e.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    err << "orvanta_invert: out of memory; use a larger --cell, a smaller --depth or fewer "
           "--padding cells\n";
    return 1;
  }
}

}  // namespace orvanta::invert
