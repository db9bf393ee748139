// Longitude and latitude (degrees, WGS84) to the plane of the mesh: x east and y north in km.
// Either a transverse Mercator about the survey's centre (WGS84 ellipsoid, scale 1 on the
// central meridian, so that lengths near the survey are true to a few parts per million), or a
// projected CRS the user names, converted to km whatever its own unit.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace orvanta::io {

struct LonLat {
  double longitude = 0, latitude = 0;  // degrees
};

struct PlanarPoint {
  double x = 0, y = 0;  // km, x east, y north
};

// Mean latitude, and mean longitude taken across the antimeridian when the points straddle it
// (179.9 and -179.9 average to 180, not 0), in -180..180.
LonLat geographic_centre(std::span<const LonLat> points);

class GeographicProjection {
 public:
  // The centre maps to (0, 0).
  static GeographicProjection transverse_mercator(LonLat centre);
  // `crs` as PROJ takes it: "EPSG:32735", a PROJ string or WKT. Throws std::invalid_argument
  // when PROJ does not know it or it is not a projected CRS (degrees are not lengths).
  static GeographicProjection named(const std::string& crs);

  GeographicProjection(GeographicProjection&&) noexcept;
  GeographicProjection& operator=(GeographicProjection&&) noexcept;
  ~GeographicProjection();

  // Throws std::domain_error for a point the projection cannot map.
  PlanarPoint project(LonLat point) const;
  // The PROJ definition of the target CRS, for the outputs' headers.
  const std::string& definition() const;

 private:
  struct State;
  explicit GeographicProjection(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvanta::io
