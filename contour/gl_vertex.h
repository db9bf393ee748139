// Sending view arithmetic results to OpenGL; shared by the widget's drawing files.
#pragma once

#include <FL/gl.h>

#include <array>
#include <optional>

#include "contour_view.h"
#include "fl_colorramp.h"

namespace orvanta::contour {

inline void gl_vertex(const Vec3& v) { glVertex3d(v[0], v[1], v[2]); }

inline void gl_colour(const gm_rgb& c) {
  glColor3f(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// The colour the palette computed for level k, the table's entry k; black before any table.
inline gm_rgb level_colour(const fl_colorramp& ramp, unsigned k) {
  if (ramp.table.empty()) return {};
  return ramp.table[k < ramp.table.size() ? k : ramp.table.size() - 1];
}

// Whether every vertex of a primitive has a place; a primitive with a vertex that is not a
// number is left out whole, so that batches of lines or triangles stay aligned.
template <std::size_t N>
bool all_placed(const std::array<std::optional<Vec3>, N>& vs) {
  for (const auto& v : vs)
    if (!v) return false;
  return true;
}

}  // namespace orvanta::contour
