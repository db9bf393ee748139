#include "invert/invert_options.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>

#include "inversion/regularised_inversion.h"
#include "invert/toml_config.h"
#include "io/number.h"

namespace orvanta::invert {
namespace {

// toml++ writes an array of numbers where the flag takes a comma list; the reader joins them
// back.
toml::array number_list(const std::string& text) {
  toml::array out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    try {
      out.push_back(std::stod(item));
    } catch (const std::exception&) {
      out.push_back(item);
    }
  }
  return out;
}

void define_options(CLI::App& app, InvertOptions& o) {
  app.add_option("STATIONS", o.stations,
                 "Station file: .xyz (x y value), a CSV or whitespace table with a header, or a "
                 "UBC-GIF gravity observation file");
  app.set_config("--config", "", "TOML parameter file; its keys are the long flags, flags win")
      ->check(CLI::ExistingFile);
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.add_option("--write-config", o.write_config,
                 "Write the effective parameters as TOML, then run if STATIONS is given");
  app.add_option("--out", o.out, "Folder of the results")->capture_default_str();

  auto* mesh = app.add_option("--mesh", o.mesh, "UBC-GIF tensor mesh file (metres)");
  app.add_option("--cell", o.cell, "Core cell size, km (0: the mean station spacing, rounded)")
      ->capture_default_str()
      ->excludes(mesh);
  app.add_option("--depth", o.depth,
                 "Depth of the core below the ground, km (0: half the wider side)")
      ->capture_default_str()
      ->excludes(mesh);
  app.add_option("--padding", o.padding,
                 "Padding cells on each side and below the core, each 1.3 times the last")
      ->capture_default_str()
      ->excludes(mesh);

  app.add_option("--columns", o.columns,
                 "Table columns by name: x=NAME,y=NAME,height=NAME,value=NAME,sigma=NAME");
  app.add_flag("--geographic", o.geographic, "x and y are longitude and latitude in degrees");
  app.add_option("--crs", o.crs,
                 "Projected CRS for geographic input (e.g. EPSG:32735); default: transverse "
                 "Mercator about the survey centre");
  app.add_option("--height-units", o.height_units, "Units of the height column")
      ->check(CLI::IsMember({"m", "km"}))
      ->capture_default_str();
  app.add_option("--uncertainty", o.uncertainty,
                 "FLOOR[,FRACTION]: uncertainty where the file has none, mGal plus a fraction of "
                 "|value|")
      ->capture_default_str();
  app.add_option("--bounds", o.bounds, "LOWER,UPPER density bounds, kg/m^3 (default: none)");
  app.add_option("--reference", o.reference,
                 "Reference density, kg/m^3, or a UBC-GIF density model (g/cm^3) on the mesh")
      ->capture_default_str();
  app.add_option("--alphas", o.alphas,
                 "S,X,Y,Z weights of smallness and of the x, y and z gradients")
      ->capture_default_str();
  app.add_option("--depth-weighting", o.depth_weighting,
                 "EXPONENT b of (z + z0)^(-b/2), \"sensitivity\", or \"off\"")
      ->capture_default_str();
  app.add_option("--norms", o.norms,
                 "PS,PX,PY,PZ: norms of smallness and gradients, 0 to 2 (2: least squares, "
                 "below 2: compact, blocky bodies)")
      ->capture_default_str();
  app.add_option("--chi2", o.chi2, "Target chi-square per datum")->capture_default_str();
  app.add_option("--beta", o.beta, "Fixed trade-off parameter (default: chosen to reach --chi2)");
  app.add_option("--max-iterations", o.max_iterations, "Largest number of Gauss-Newton iterations")
      ->capture_default_str();
  app.add_option("--storage", o.storage,
                 "Sensitivity storage: auto (double, float or wavelet, by the memory), double, "
                 "float, or wavelet (compressed rows)")
      ->check(CLI::IsMember({"auto", "double", "float", "wavelet"}))
      ->capture_default_str();
  app.add_option("--memory", o.memory,
                 "Most memory the sensitivity may take per process, e.g. 8G or 500M (default: "
                 "what is free)");
  app.add_option("--accuracy", o.accuracy,
                 "Relative rms error allowed in each compressed sensitivity row (0: " +
                     io::shortest_text(inversion::kDefaultAccuracy) + ")")
      ->capture_default_str();
  app.add_option("--threads", o.threads, "Threads (0: every core)")->capture_default_str();
  app.add_flag("--quiet", o.quiet, "No progress lines on the error stream");
  app.add_option("--report", o.report,
                 "report.html in the output folder: maps of the data and residuals, the "
                 "convergence, slices and sections of the model")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();

  std::vector<std::string> keys;
  for (const CLI::Option* option : app.get_options())
    for (const std::string& name : option->get_lnames())
      if (name != "help" && name != "config") keys.push_back(name);
  app.config_formatter(std::make_shared<TomlConfig>(std::move(keys)));
}

// An option given an empty value would be taken as not given at all; the user meant something.
void refuse_empty_values(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0) continue;
    const auto& results = option->results();
    if (std::any_of(results.begin(), results.end(), [](const std::string& r) { return r.empty(); }))
      throw CLI::ValidationError(option->get_name(),
                                 "an empty value; leave the option out for its default");
  }
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  const inversion::InversionSettings defaults;
  result.options.alphas =
      io::shortest_text(defaults.alpha_s) + ',' + io::shortest_text(defaults.alpha_x) + ',' +
      io::shortest_text(defaults.alpha_y) + ',' + io::shortest_text(defaults.alpha_z);
  result.options.max_iterations = defaults.max_iterations;
  CLI::App app(
      "orvanta_invert: density of the cells of a tensor mesh below a gravity survey, by "
      "regularised inversion to a target misfit.\nUnits: km, mGal (gz positive down), kg/m^3.",
      "orvanta_invert");
  app.get_formatter()->column_width(34);
  define_options(app, result.options);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    refuse_empty_values(app);
  } catch (const CLI::CallForHelp&) {
    result.text = app.help();
    return result;
  } catch (const TomlConfigError& e) {
    result.exit_status = 2;
    result.text = "orvanta_invert: --config " + app.get_config_ptr()->as<std::string>() + ": " +
                  e.what() + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exit_status = 2;
    result.text =
        "orvanta_invert: " + std::string(e.what()) + "\nRun with --help for the options.\n";
    return result;
  }
  result.run = true;
  return result;
}

std::string config_text(const InvertOptions& o) {
  toml::table t;
  t.insert("out", o.out);
  if (!o.mesh.empty()) {
    t.insert("mesh", o.mesh);
  } else {
    t.insert("cell", o.cell);
    t.insert("depth", o.depth);
    t.insert("padding", o.padding);
  }
  if (!o.columns.empty()) t.insert("columns", o.columns);
  t.insert("geographic", o.geographic);
  if (!o.crs.empty()) t.insert("crs", o.crs);
  t.insert("height-units", o.height_units);
  t.insert("uncertainty", number_list(o.uncertainty));
  if (!o.bounds.empty()) t.insert("bounds", number_list(o.bounds));
  t.insert("reference", o.reference);
  t.insert("alphas", number_list(o.alphas));
  t.insert("depth-weighting", o.depth_weighting);
  t.insert("norms", number_list(o.norms));
  t.insert("chi2", o.chi2);
  if (o.beta) t.insert("beta", *o.beta);
  t.insert("max-iterations", o.max_iterations);
  t.insert("storage", o.storage);
  if (!o.memory.empty()) t.insert("memory", o.memory);
  t.insert("accuracy", o.accuracy);
  t.insert("threads", o.threads);
  t.insert("quiet", o.quiet);
  t.insert("report", o.report);
  std::ostringstream out;
  out << "# orvanta_invert parameters: km, mGal (gz positive down), kg/m^3\n" << t << '\n';
  return out.str();
}

}  // namespace orvanta::invert
