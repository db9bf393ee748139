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

// The narrowest span of longitude, in degrees, that holds every point: 360 less the widest gap
// between neighbouring longitudes around the globe, so that a survey across the antimeridian
// spans what it covers.
double longitude_span(std::span<const LonLat> points);

// The factor by which a transverse Mercator about `centre` stretches lengths at `point`, on the
// sphere (Snyder 1987, "Map projections: a working manual", the transverse Mercator's scale
// factor): 1 / sqrt(1 - B^2) with B = cos(latitude) sin(longitude - central meridian); infinite
// 90 degrees from the central meridian on the equator.
double transverse_mercator_stretch(LonLat centre, LonLat point);

// A transverse Mercator about the survey's centre is used only where it stretches lengths by at
// most this much at every station: inversions in km take them as true.
inline constexpr double kMaxProjectionStretch = 1.01;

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
