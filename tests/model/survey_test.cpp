// Stations far outside the others, as a mistyped coordinate puts them, told from a survey's
// geometry alone.
#include "model/survey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvanta::model;

// A lattice of n x n stations 1 km apart, then the extra stations.
Survey lattice(int n, const std::vector<Station>& extra = {}) {
  Survey s;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s.stations.push_back({double(i), double(j), 0, 1, 0.1});
  s.stations.insert(s.stations.end(), extra.begin(), extra.end());
  return s;
}

TEST(StrayStations, OnlyThoseFarBeyondWhereMostLie) {
  const struct {
    const char* what;
    Survey survey;
    std::vector<std::size_t> strays;
  } cases[] = {
      {"a lattice", lattice(12), {}},
      {"an extra digit in x", lattice(12, {{52.3, 3, 0, 1, 0.1}}), {144}},
      {"metres taken as km in y, and a station just outside",
       lattice(12, {{3, 5227, 0, 1, 0.1}, {14, 3, 0, 1, 0.1}}),
       {144}},
      // The core spans x and y from 1 to 10 km here: 36 km beyond it is the edge.
      {"beyond four times the core's side only",
       lattice(12, {{-34, 5, 0, 1, 0.1}, {-41, 5, 0, 1, 0.1}}),
       {145}},
      {"too few to tell", lattice(1, {{0, 1, 0, 1, 0.1}, {5000, 0, 0, 1, 0.1}}), {}},
      {"most on one position", lattice(0, {{}, {}, {}, {}, {900, 0}}), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(stray_stations(c.survey), c.strays) << c.what;

  SurveyCore core;
  stray_stations(lattice(12, {{52.3, 3, 0, 1, 0.1}}), &core);
  // With 145 stations, the 14 smallest and largest x and y lie outside the core.
  EXPECT_EQ(core.xmin, 1);
  EXPECT_EQ(core.xmax, 10);
  EXPECT_EQ(core.wider_side(), 9);
}

}  // namespace
