// The four displays of the surface and flat map layers.
#include <FL/gl.h>

#include <algorithm>
#include <cmath>

#include "contour_view.h"
#include "fl_gl_isomesh.h"
#include "gl_vertex.h"

namespace cv = orvanta::contour;

namespace {

using Placed = std::array<std::optional<cv::Vec3>, 3>;

Placed placed_triangle(const Geom_3D_Triangle<double>& t, bool surface, double z_scale) {
  return {cv::layer_vertex(t.vert[0].coord, surface, z_scale),
          cv::layer_vertex(t.vert[1].coord, surface, z_scale),
          cv::layer_vertex(t.vert[2].coord, surface, z_scale)};
}

}  // namespace

void fl_gl_isomesh::drawMesh(bool surface) {
  glLineWidth(1);
  glColor3f(0.8f, 0.1f, 0.1f);
  for (const auto& t : map_mesh.tris) {
    const Placed p = placed_triangle(t, surface, z_scale);
    if (!cv::all_placed(p)) continue;
    glBegin(GL_LINE_STRIP);
    for (std::size_t k : {0u, 1u, 2u, 0u}) {
      cv::gl_colour(ramp.get_color(colour_offset(t.vert[k].coord[2])));
      cv::gl_vertex(*p[k]);
    }
    glEnd();
  }
}

void fl_gl_isomesh::drawCntr(bool surface) {
  glLineWidth(0.5f);
  isoline_segments(surface, true);
}

void fl_gl_isomesh::drawMap(bool surface) { colour_map_triangles(surface); }

void fl_gl_isomesh::drawCntMap(bool surface) {
  colour_map_triangles(surface);
  glColor3f(0.5f, 0.5f, 0.5f);
  glLineWidth(2);
  isoline_segments(surface, false);
}

// Smooth shading blends the vertex colours across each triangle.
void fl_gl_isomesh::colour_map_triangles(bool surface) {
  glBegin(GL_TRIANGLES);
  for (const auto& t : map_mesh.tris) {
    const Placed p = placed_triangle(t, surface, z_scale);
    if (!cv::all_placed(p)) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      cv::gl_colour(ramp.get_color(colour_offset(t.vert[k].coord[2])));
      cv::gl_vertex(*p[k]);
    }
  }
  glEnd();
}

// Each segment in the colour of its level, as the legend shows it, or all in the current
// colour.
void fl_gl_isomesh::isoline_segments(bool surface, bool palette_colours) {
  // An owner's eval_contour_map(false) rebuilds the heights alone; never read past either.
  const std::size_t n = std::min(iso_lines.lines.size(), line_heights.size());
  glBegin(GL_LINES);
  for (std::size_t s = 0; s < n; ++s) {
    const auto& seg = iso_lines.lines[s];
    const std::array<std::optional<cv::Vec3>, 2> p = {
        cv::layer_vertex(seg.vert[0].coord, surface, z_scale),
        cv::layer_vertex(seg.vert[1].coord, surface, z_scale)};
    if (!cv::all_placed(p) || !std::isfinite(line_heights[s])) continue;
    if (palette_colours)
      cv::gl_colour(
          cv::level_colour(ramp, cv::nearest_level(line_heights[s] - z_min, level_step, n_levels)));
    cv::gl_vertex(*p[0]);
    cv::gl_vertex(*p[1]);
  }
  glEnd();
}
