// The extras of a frame: sub-area outline, data points, reference cube, grid points and the
// level legend with its values.
#include <FL/Enumerations.H>
#include <FL/gl.h>

#include <string>

#include "contour_view.h"
#include "fl_gl_isomesh.h"
#include "gl_vertex.h"

namespace cv = orvanta::contour;

namespace {
constexpr int kLegendFontSize = 8;
}  // namespace

void fl_gl_isomesh::drawCutMesh() {
  const TMatrix<double> lim = get_normalize_submesh_limits();
  cut_limits = {lim[0][0], lim[0][1], lim[1][0], lim[1][1]};
  // Data without rows leave the normalised limits 0/0.
  if (!submesh_norm_finite) return;
  glLineWidth(2);
  glColor3f(1, 0, 0);
  glBegin(GL_LINE_LOOP);
  const double z = cv::kFlatLayerHeight;
  glVertex3d(cut_limits[0], cut_limits[2], z);
  glVertex3d(cut_limits[0], cut_limits[3], z);
  glVertex3d(cut_limits[1], cut_limits[3], z);
  glVertex3d(cut_limits[1], cut_limits[2], z);
  glEnd();
}

// Entry 0 of mesh_vertices holds no point and the last three close the triangulation.
void fl_gl_isomesh::drawData() {
  glPointSize(1.5f);
  glColor3f(1, 0, 0);
  glBegin(GL_POINTS);
  const auto& v = mesh_vertices.vert;
  for (std::size_t k = 1; k + 3 < v.size(); ++k)
    if (const auto p = cv::data_point_vertex(v[k].coord, z_scale)) cv::gl_vertex(*p);
  glEnd();
}

void fl_gl_isomesh::drawBox() {
  glLineWidth(1);
  glColor3f(0, 0, 0.5f);
  glBegin(GL_LINES);
  // Each edge joins two corners that differ in one coordinate: along x, y and z in turn.
  for (int axis = 0; axis < 3; ++axis)
    for (double a : {-0.5, 0.5})
      for (double b : {-0.5, 0.5}) {
        cv::Vec3 from{}, to{};
        from[std::size_t(axis)] = -0.5, to[std::size_t(axis)] = 0.5;
        from[std::size_t((axis + 1) % 3)] = to[std::size_t((axis + 1) % 3)] = a;
        from[std::size_t((axis + 2) % 3)] = to[std::size_t((axis + 2) % 3)] = b;
        cv::gl_vertex(from);
        cv::gl_vertex(to);
      }
  glEnd();
  glPointSize(5);
  glColor3f(1, 0, 0);
  glBegin(GL_POINTS);
  glVertex3d(0.5, 0.5, 0.5);
  glEnd();
}

void fl_gl_isomesh::drawGridPoints() {
  glColor3f(0, 1, 0);
  glPointSize(1);
  glBegin(GL_POINTS);
  for (const auto& cell : grid_cells.polys)
    for (const auto& corner : cell.vert)
      if (const auto p = cv::layer_vertex(corner.coord, true, z_scale)) cv::gl_vertex(*p);
  glEnd();
}

// Fixed on the screen: drawn with the identity in place of the view transform.
void fl_gl_isomesh::drawPalette() {
  glPushMatrix();
  glLoadIdentity();
  glLineWidth(1);
  glBegin(GL_QUADS);
  for (const cv::LegendBand& b : cv::level_legend_bands(n_levels)) {
    cv::gl_colour(cv::level_colour(ramp, b.level));
    glVertex3d(b.x0, b.y0, cv::kLegendDepth);
    glVertex3d(b.x1, b.y0, cv::kLegendDepth);
    glVertex3d(b.x1, b.y1, cv::kLegendDepth);
    glVertex3d(b.x0, b.y1, cv::kLegendDepth);
  }
  glEnd();
  glColor3f(0.5f, 0.5f, 0);
  glBegin(GL_LINES);
  const double l = cv::kLegendLeft, r = cv::kLegendRight, lo = cv::kLegendBottom,
               hi = cv::kLegendTop, z = cv::kLegendDepth;
  for (const auto& [x0, y0, x1, y1] :
       {std::array<double, 4>{l, lo, r, lo}, {r, lo, r, hi}, {r, hi, l, hi}, {l, hi, l, lo}}) {
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y1, z);
  }
  glEnd();
  draw_legend_values();
  glPopMatrix();
}

// Black, in the model view's label font, in the legend's own coordinates.
void fl_gl_isomesh::draw_legend_values() {
  const auto values = cv::level_legend_values(*this);
  if (!values) return;
  gl_font(FL_HELVETICA_BOLD, kLegendFontSize);
  glColor3f(0, 0, 0);
  const auto width = [](const std::string& text) { return double(gl_width(text.c_str())); };
  for (const cv::LegendLabel& l : cv::level_legend_labels(
           (*values)[0], (*values)[1], w(), h(), width, gl_height() - gl_descent(), gl_descent()))
    gl_draw(l.text.c_str(), float(l.x), float(l.y));
}
