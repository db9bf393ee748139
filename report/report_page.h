// The report of an inversion run as one self-contained HTML page: maps of the observed,
// predicted, residual and normalised residual data, the histogram of normalised residuals, the
// convergence, horizontal slices and two vertical sections of the model, and a table of the
// run's settings. Made from plain values, so that any program (or test) that has them can
// draw one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "inversion/iteration.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"
#include "report/html_page.h"

namespace orvanta::report {

struct DataInput {
  const model::Survey& survey;        // observed values and their uncertainties
  std::span<const double> predicted;  // the model's field at each station
  std::string quantity = "gravity";
  std::string unit = "mGal";
};

struct ModelInput {
  const model::TensorMesh& mesh;
  std::span<const double> values;  // one per cell, in TensorMesh::cell_index order
  // One per cell, or a single value for every cell.
  std::span<const double> reference;
  // One per cell, 0 for a cell that is no part of the model (drawn blank), or empty: every cell.
  std::span<const std::uint8_t> active = {};
  std::string quantity = "density";
  std::string unit = "kg/m³";
};

struct ConvergenceInput {
  std::span<const inversion::IterationReport> history;
  double chi2_target = 1;
};

struct ReportInput {
  std::string title, subtitle;
  DataInput data;
  ModelInput model;
  ConvergenceInput convergence;
  std::vector<TableGroup> settings;  // the run's settings, storage, stopping rule and times
};

// Throws std::invalid_argument when the sizes disagree (predicted values and stations, values
// and cells), std::runtime_error when a figure cannot be drawn, std::bad_alloc.
std::string report_page(const ReportInput& input);

}  // namespace orvanta::report
