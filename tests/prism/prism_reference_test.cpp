// The kernel against the independent table of reference attractions, where that table exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prism_kernel.h"

namespace {

struct Row {
  double v[10];  // xs ys zs xa ya za xb yb zb gz
  std::string name;
};

std::vector<Row> read_reference(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    // Extraction with >> splits on whitespace, so a name holding a space or comma keeps only its
    // first word.
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    Row r;
    for (double& x : r.v) fields >> x;
    fields >> r.name;
    // The stream stays failed after the first field that does not parse, so this one test covers
    // the ten numbers and the name; blank or short lines are dropped silently.
    if (fields) rows.push_back(r);
  }
  return rows;
}

TEST(PrismReference, EveryReferenceRowWithinTolerance) {
  const std::filesystem::path path = ORVANTA_SHARED_DATA "/prism_reference.csv";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "reference table " << path << " is absent (only in the developers' tree)";
  const auto rows = read_reference(path);
  // Without this, a table whose rows were all dropped would pass with no comparison made.
  ASSERT_GE(rows.size(), 30u);
  for (const auto& r : rows) {
    const double* v = r.v;
    const double got = paralelepipedo_grav(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    const double shortest = std::min({v[6] - v[3], v[7] - v[4], v[8] - v[5]});
    // The absolute floor governs small values: for a shortest edge of 1 km it is 6.6742e-13 mGal,
    // above the relative term while |gz| is under 6.6742e-4 mGal.
    const double tolerance =
        std::max(1e-9 * std::abs(v[9]), 1e-10 * orvanta::prism::kScaleDesktop * shortest);
    EXPECT_NEAR(got, v[9], tolerance) << r.name;
  }
}

}  // namespace
