// Maps of values at scattered stations: filled by linear interpolation over the Delaunay
// triangulation of the stations (their convex hull; outside it stays blank), or, where the
// stations make no triangle (fewer than three, or all on one line), drawn as coloured symbols.
// Axes in km, north up, a km as long north as east; stations marked with dots.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "report/canvas.h"
#include "report/colour_scale.h"
#include "report/plot_frame.h"

namespace orvanta::report {

// The stations' positions and what every map of them shares: the triangles and the extent.
struct StationLayout {
  std::vector<double> x, y;                        // km
  std::vector<std::array<unsigned, 3>> triangles;  // empty: symbols
  Extent extent;
};

StationLayout station_layout(std::vector<double> x, std::vector<double> y);

struct MapText {
  std::string title;
  std::string bar_label;  // the quantity and its unit
};

// One map of one value per station.
Figure data_map(const StationLayout& layout, std::span<const double> values,
                const ColourScale& scale, const MapText& text);

}  // namespace orvanta::report
