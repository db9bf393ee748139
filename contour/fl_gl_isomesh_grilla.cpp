// The cube model as a block diagram: the top and bottom face of every cube in the colour of
// its density class, axis arrows with their labels, and the density legend.
#include <FL/Enumerations.H>
#include <FL/fl_draw.H>
#include <FL/gl.h>

#include <algorithm>
#include <string>

#include "fl_gl_isomesh.h"
#include "gl_vertex.h"
#include "model_view.h"
#include "round_ticks.h"

namespace cv = orvanta::contour;

namespace {

constexpr int kLabelFontSize = 8;

void gl_colour(const cv::Rgb8& c) { glColor3ub(c[0], c[1], c[2]); }

// One line at a raster position: a line break has nowhere to go there, and the font would
// draw its glyph for the character instead.
void text_at(const std::string& text, double x, double y) {
  const std::size_t line = std::min(text.find('\n'), text.size());
  gl_draw(text.c_str(), static_cast<int>(line), static_cast<float>(x), static_cast<float>(y));
}

// One face of the cube whose corners start at row `first`: four rows in polygon order.
void draw_face(const TMatrix<double>& model, int first, const cv::ModelFrame& f, float exaggeration,
               bool top_face) {
  std::array<std::optional<cv::Vec3>, 4> p;
  for (int k = 0; k < 4; ++k) {
    const TVector<double>& row = model[first + k];
    p[std::size_t(k)] = cv::model_vertex(row[0], row[1], row[2], f, exaggeration, top_face);
  }
  if (!cv::all_placed(p)) return;
  glBegin(GL_POLYGON);
  for (const auto& v : p) cv::gl_vertex(*v);
  glEnd();
}

void draw_lines(const auto& points) {
  glBegin(GL_LINES);
  for (const cv::Vec3& v : points) cv::gl_vertex(v);
  glEnd();
}

void draw_axes(const cv::ModelFrame& f) {
  const double xr = f.x_max / f.scale, yr = f.y_max / f.scale, zr = f.z_max / f.scale;
  const auto arrows = cv::axis_arrows(xr, yr, zr);
  glColor3ub(0, 0, 0);
  glLineWidth(1.4f);
  draw_lines(arrows[0].shaft);
  draw_lines(arrows[0].head);
  text_at("leste", xr + 0.17, -0.02);
  draw_lines(arrows[1].shaft);
  draw_lines(arrows[1].head);
  text_at("norte", 0.02, yr + 0.17);
  draw_lines(arrows[2].shaft);
  draw_lines(arrows[2].head);
  text_at("0,0,0", -0.05, 0);
  text_at(cv::extent_label_text(f.x_max, f.y_max), xr + 0.01, yr + 0.01);
}

// Fixed on the screen: drawn with the identity in place of the view transform. The numbers
// are round values centred under their place on the bar, as many as fit without touching.
void draw_density_legend(const cv::ModelFrame& f, double units_per_pixel) {
  glPushMatrix();
  glLoadIdentity();
  const double z = 1.0;
  for (int k = 0; k < cv::kDensityClasses; ++k) {
    const double x0 = cv::swatch_left(k), x1 = x0 + cv::kSwatchWidth;
    gl_colour(cv::kDensityColours[std::size_t(k)]);
    glBegin(GL_POLYGON);
    glVertex3d(x0, cv::kSwatchBottom, z);
    glVertex3d(x1, cv::kSwatchBottom, z);
    glVertex3d(x1, cv::kSwatchTop, z);
    glVertex3d(x0, cv::kSwatchTop, z);
    glEnd();
  }
  glColor3ub(0, 0, 0);
  const double bar = cv::kSwatchWidth * cv::kDensityClasses;
  const auto width = [](const std::string& text) { return gl_width(text.c_str()); };
  for (const cv::Tick& t :
       cv::fitting_ticks(f.dens_min, f.dens_max, bar / units_per_pixel, width)) {
    const double at =
        f.dens_max > f.dens_min ? (t.value - f.dens_min) / (f.dens_max - f.dens_min) : 0;
    text_at(t.text, cv::kSwatchLeft + at * bar - width(t.text) / 2 * units_per_pixel,
            cv::kLegendTextY);
  }
  text_at("kg/m3", cv::kSwatchLeft + bar + 0.01, cv::kSwatchBottom);
  glPopMatrix();
}

}  // namespace

void fl_gl_isomesh::drawGrilla() {
  gl_font(FL_HELVETICA_BOLD, kLabelFontSize);
  const cv::ModelFrame f = cv::model_frame(data_shifted);
  dens_min = f.dens_min;
  dens_max = f.dens_max;
  if (!f.drawable()) return;

  glPushMatrix();
  glScaled(model_fit.scale, model_fit.scale, model_fit.scale);
  glTranslated(-model_fit.centre[0], -model_fit.centre[1], -model_fit.centre[2]);
  const int rows = static_cast<int>(data_shifted.n_rows);
  for (int first = 0; first < rows; first += int(cv::kCornersPerCube)) {
    const auto k = cv::density_class(data_shifted[first][3], f);
    if (!k) continue;
    gl_colour(cv::kDensityColours[std::size_t(*k)]);
    draw_face(data_shifted, first, f, model_exaggeration, true);
    draw_face(data_shifted, first + 4, f, model_exaggeration, false);
  }
  draw_axes(f);
  glPopMatrix();
  draw_density_legend(f, 1.2 / std::max(1, std::min(frame_w(), frame_h())));
}

// Measured with the toolkit's own text functions, which need no GL context, in the labels'
// font.
void fl_gl_isomesh::fit_model_to_panel() {
  const cv::ModelFrame f = cv::model_frame(data_shifted);
  fl_font(FL_HELVETICA_BOLD, kLabelFontSize);
  std::string extent = cv::extent_label_text(f.x_max, f.y_max);
  extent.pop_back();  // text_at draws no line break
  cv::LabelBox labels{0, double(fl_height())};
  for (const std::string& text :
       {std::string("leste"), std::string("norte"), std::string("0,0,0"), extent})
    labels.width_px = std::max(labels.width_px, fl_width(text.c_str()));
  const cv::ViewPose pose{rot_x, rot_y, zoom, pan_x, pan_y};
  model_fit = cv::fit_model_to_panel(f, model_exaggeration, pose, w(), h(), labels);
}
