// The options of orvanta_invert as the user gives them, on the command line or in a TOML
// parameter file with the same keys as the long flags; flags override the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta::invert {

struct InvertOptions {
  std::string stations;                   // STATIONS: .xyz, a table with a header, or UBC-GIF obs
  std::string config;                     // TOML parameter file read before the flags
  std::string write_config;               // where to write the effective parameters
  std::string out = "orvanta_out";        // folder of the results
  std::string mesh;                       // UBC-GIF tensor mesh; else built from the data extent
  double cell = 0;                        // km; 0: the mean station spacing
  double depth = 0;                       // km below the ground; 0: half the wider survey side
  int padding = 5;                        // cells on each side and below the core
  std::string columns;                    // x=NAME,y=NAME,height=NAME,value=NAME,sigma=NAME
  bool geographic = false;                // x and y are longitude and latitude in degrees
  std::string crs;                        // projected CRS for geographic input; else local TM
  std::string height_units = "m";         // m or km
  std::string uncertainty = "0.05,0.02";  // FLOOR[,FRACTION]: mGal, fraction of |value|
  std::string bounds;                     // LOWER,UPPER in kg/m^3; empty: none
  std::string reference = "0";            // kg/m^3, or a UBC-GIF model file
  std::string alphas;                     // S,X,Y,Z; the library's defaults
  std::string depth_weighting = "2";      // EXPONENT, "sensitivity" or "off"
  std::string norms = "2,2,2,2";          // PS,PX,PY,PZ, each from 0 to 2
  double chi2 = 1;                        // target chi-square per datum
  std::optional<double> beta;             // fixed trade-off parameter
  int max_iterations = 40;
  std::string storage = "auto";           // auto, double, float or wavelet
  std::string memory;                     // cap on the sensitivity's memory per process: 8G, 500M
  double accuracy = 0;                    // relative error of compressed rows; 0: the default
  int threads = 0;  // 0: every core
  bool quiet = false;
  std::string report = "on";  // on: report.html with the run's figures; off: none
};

// What the command line asks for: a run, or a text to print and an exit status (--help, a
// usage error).
struct CommandLine {
  InvertOptions options;
  bool run = false;
  int exit_status = 0;
  std::string text;  // for standard output when exit_status is 0, else for the error stream
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The effective parameters as a TOML parameter file that --config reads back.
std::string config_text(const InvertOptions& options);

}  // namespace orvanta::invert
