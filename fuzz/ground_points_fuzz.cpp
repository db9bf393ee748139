// The text readers of ground surfaces on any bytes: each input read as a UBC-GIF topography
// file and as a table of points, in km and in longitude and latitude, and every surface made
// asked for its elevation over a few places, its own points among them, so that the search
// for the triangle under a point meets whatever triangulation odd points make. io::Failure is
// the readers' refusal; anything else is a finding.
#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/geographic_projection.h"
#include "io/ground_table.h"
#include "io/ubc_topography.h"

namespace {

void ask(const orvanta::model::GroundSurface& surface) {
  for (double x : {-1e6, -1.0, 0.0, 0.5, 1.0, 1e6})
    for (double y : {-1.0, 0.0, 0.5, 1e3}) surface.at(x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string geographic =
      orvanta::io::GeographicProjection::transverse_mercator({27.5, -25.5}).definition();
  const auto path = orvanta::fuzz::input_file(data, size, "ground.txt");
  try {
    const auto points = orvanta::io::read_ubc_topography_points(path);
    const auto surface = orvanta::io::read_ubc_topography(path);
    for (const auto& p : points) surface.at(p.x, p.y);
    ask(surface);
  } catch (const orvanta::io::Failure&) {
  }
  // A table read in km first; only one that passes is read again in longitude and latitude,
  // since making the projection costs far more than reading, and a table refused in km is
  // refused at the same place in degrees.
  orvanta::io::GroundTableOptions options;
  try {
    ask(orvanta::io::read_ground_table(path, options));
    options.projection = geographic;
    ask(orvanta::io::read_ground_table(path, options));
  } catch (const orvanta::io::Failure&) {
  }
  return 0;
}
