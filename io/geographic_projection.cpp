#include "io/geographic_projection.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "io/number.h"

namespace orvanta::io {
namespace {

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
  void operator()(PJ* object) const { proj_destroy(object); }
};
using ContextHandle = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using ObjectHandle = std::unique_ptr<PJ, ObjectDeleter>;

// A PROJ string without "+type=crs" describes an operation, not a CRS; users mean the CRS.
std::string as_crs_text(const std::string& crs) {
  const bool proj_string = crs.find("+proj=") != std::string::npos;
  return proj_string && crs.find("+type=crs") == std::string::npos ? crs + " +type=crs" : crs;
}

std::string last_error(PJ_CONTEXT* context) {
  const char* text = proj_context_errno_string(context, proj_context_errno(context));
  return text ? text : "unknown error";
}

// The horizontal part of a compound CRS (a projected CRS with heights), or the CRS itself.
ObjectHandle horizontal_part(PJ_CONTEXT* context, const PJ* crs) {
  if (proj_get_type(crs) == PJ_TYPE_COMPOUND_CRS)
    return ObjectHandle(proj_crs_get_sub_crs(context, crs, 0));
  return ObjectHandle(proj_clone(context, crs));
}

// Metres per unit of the CRS's first axis.
double metres_per_unit(PJ_CONTEXT* context, const PJ* crs) {
  const ObjectHandle system(proj_crs_get_coordinate_system(context, crs));
  double factor = 0;
  if (!system ||
      !proj_cs_get_axis_info(context, system.get(), 0, nullptr, nullptr, nullptr, &factor, nullptr,
                             nullptr, nullptr) ||
      !(factor > 0))
    throw std::invalid_argument("the unit of its axes is unknown to PROJ");
  return factor;
}

}  // namespace

struct GeographicProjection::State {
  ContextHandle context;
  ObjectHandle transform;  // longitude, latitude in degrees to easting, northing
  double km_per_unit = 0;
  std::string definition;
};

LonLat geographic_centre(std::span<const LonLat> points) {
  if (points.empty()) return {};
  double longitude_offset = 0, latitude = 0;
  const double reference = points.front().longitude;
  for (const LonLat& p : points) {
    longitude_offset += std::remainder(p.longitude - reference, 360.0);
    latitude += p.latitude;
  }
  const auto n = static_cast<double>(points.size());
  return {std::remainder(reference + longitude_offset / n, 360.0), latitude / n};
}

double longitude_span(std::span<const LonLat> points) {
  if (points.empty()) return 0;
  std::vector<double> around;
  around.reserve(points.size());
  for (const LonLat& p : points)
    around.push_back(p.longitude - 360 * std::floor(p.longitude / 360));
  std::sort(around.begin(), around.end());
  double widest_gap = around.front() + 360 - around.back();
  for (std::size_t i = 1; i < around.size(); ++i)
    widest_gap = std::max(widest_gap, around[i] - around[i - 1]);
  return 360 - widest_gap;
}

double transverse_mercator_stretch(LonLat centre, LonLat point) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
  const double b = std::cos(point.latitude * kRadiansPerDegree) *
                   std::sin((point.longitude - centre.longitude) * kRadiansPerDegree);
  const double b2 = b * b;
  return b2 < 1 ? 1 / std::sqrt(1 - b2) : std::numeric_limits<double>::infinity();
}

GeographicProjection GeographicProjection::transverse_mercator(LonLat centre) {
  return named("+proj=tmerc +lat_0=" + shortest_text(centre.latitude) +
               " +lon_0=" + shortest_text(centre.longitude) +
               " +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=km +type=crs");
}

GeographicProjection GeographicProjection::named(const std::string& crs) {
  auto state = std::make_unique<State>();
  state->context.reset(proj_context_create());
  PJ_CONTEXT* context = state->context.get();
  proj_log_level(context, PJ_LOG_NONE);

  const ObjectHandle target(proj_create(context, as_crs_text(crs).c_str()));
  if (!target)
    throw std::invalid_argument("PROJ does not know the CRS \"" + crs +
                                "\": " + last_error(context));
  const ObjectHandle horizontal = horizontal_part(context, target.get());
  if (!horizontal || proj_get_type(horizontal.get()) != PJ_TYPE_PROJECTED_CRS)
    throw std::invalid_argument("\"" + crs +
                                "\" is not a projected CRS: its coordinates are not lengths; "
                                "name a projected one such as a UTM zone");
  state->km_per_unit = metres_per_unit(context, horizontal.get()) / 1000.0;

  const ObjectHandle wgs84(
      proj_create_from_database(context, "EPSG", "4326", PJ_CATEGORY_CRS, false, nullptr));
  const ObjectHandle raw(wgs84 ? proj_create_crs_to_crs_from_pj(context, wgs84.get(),
                                                                horizontal.get(), nullptr, nullptr)
                               : nullptr);
  if (!raw)
    throw std::invalid_argument("PROJ finds no way from WGS84 longitude and latitude to \"" + crs +
                                "\": " + last_error(context));
  // Longitude first and easting first, whatever axis order the EPSG definitions give.
  state->transform.reset(proj_normalize_for_visualization(context, raw.get()));
  if (!state->transform)
    throw std::invalid_argument("PROJ cannot order the axes of \"" + crs + "\"");

  const char* definition = proj_as_proj_string(context, horizontal.get(), PJ_PROJ_5, nullptr);
  state->definition = definition ? definition : crs;
  return GeographicProjection(std::move(state));
}

GeographicProjection::GeographicProjection(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
GeographicProjection::GeographicProjection(GeographicProjection&&) noexcept = default;
GeographicProjection& GeographicProjection::operator=(GeographicProjection&&) noexcept = default;
GeographicProjection::~GeographicProjection() = default;

PlanarPoint GeographicProjection::project(LonLat point) const {
  const PJ_COORD out = proj_trans(state_->transform.get(), PJ_FWD,
                                  proj_coord(point.longitude, point.latitude, 0, 0));
  if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
    throw std::domain_error("longitude " + shortest_text(point.longitude) + ", latitude " +
                            shortest_text(point.latitude) + " lies outside the projection " +
                            state_->definition);
  return {out.xy.x * state_->km_per_unit, out.xy.y * state_->km_per_unit};
}

const std::string& GeographicProjection::definition() const { return state_->definition; }

}  // namespace orvanta::io
