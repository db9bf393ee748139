/*
 * Keeps the widget's view state, turns mouse events into rotation or hover readings, and composes
 * each frame. graph_cb has the layer geometry computed and then sets data_ready, which both draw
 * and report_hover test before they touch the map. Drags change rot_x and rot_y, which draw turns
 * into the view transform and report_hover passes on as a pose, so the pointer is matched to the
 * map as it stands on screen.
 */
#include "fl_gl_isomesh.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include "contour_view.h"

namespace cv = orvanta::contour;

int fl_gl_isomesh::last_x = 0;
int fl_gl_isomesh::last_y = 0;

fl_gl_isomesh::fl_gl_isomesh(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {
  init();
}

fl_gl_isomesh::fl_gl_isomesh(int x, int y, int w, int h, TMatrix<double>& data, const char* label)
    : fl_gl_isomesh(x, y, w, h, label) {
  // The delegated constructor has already run init, so the grid is 100 x 100 when set_input_data
  // divides the extent by it.
  set_input_data(data);
}

void fl_gl_isomesh::init() {
  cut_limits = {};
  interp_method = 2;
  map_mode = 1;
  surface_mode = 1;
  last_interp = 3;
  show_model = false;
  show_map = true;
  show_surface = true;
  data_ready = false;
  show_grid_points = false;
  show_cut_mesh = false;
  show_data = false;
  show_box = false;
  show_palette = true;
  rot_x = rot_y = 0;
  z_scale = model_exaggeration = zoom = 1.0f;
  pan_x = pan_y = 0;
  fg_rgb = {1, 0, 0};
  bg_rgb = {0.98f, 0.98f, 0.98f};
  model_fit = {};
  grid_nx = grid_ny = 100;
  n_levels = 40;
  max_edges = 150000;
}

void fl_gl_isomesh::bgColor(float red, float green, float blue) { bg_rgb = {red, green, blue}; }

void fl_gl_isomesh::fgColor(float red, float green, float blue) { fg_rgb = {red, green, blue}; }

void fl_gl_isomesh::graph_cb() {
  last_interp = cv::compute_layers(*this, interp_method, last_interp, surface_mode, map_mode);
  redraw();
  // Setting this after redraw is in time, because FLTK's redraw only marks the window and the
  // frame is drawn later from the event loop.
  data_ready = true;
}

int fl_gl_isomesh::handle(int event) {
  switch (event) {
    case FL_PUSH:
      last_x = Fl::event_x();
      last_y = Fl::event_y();
      // FLTK sends the drags that follow only to a widget that returned nonzero for the push.
      return 1;
    case FL_DRAG: {
      const cv::RotationStep step =
          cv::drag_rotation(Fl::event_x() - last_x, Fl::event_y() - last_y);
      // Moving the reference on makes each step relative to the previous event: a pointer going
      // from 100 to 104 to 109 gives 4, then 5.
      last_x = Fl::event_x();
      last_y = Fl::event_y();
      rot_x += step.rot_x;
      rot_y += step.rot_y;
      redraw();
      return 1;
    }
    // FL_ENTER has to be accepted too, or FLTK would not send the moves.
    case FL_ENTER:
    case FL_MOVE:
      report_hover(true);
      return 1;
    case FL_LEAVE:
      report_hover(false);
      return 1;
    default:
      return Fl_Gl_Window::handle(event);
  }
}

void fl_gl_isomesh::report_hover(bool inside) {
  if (!on_hover) return;
  std::optional<Reading> reading;
  if (inside && data_ready) {
    const cv::ViewPose pose{rot_x, rot_y, zoom, pan_x, pan_y};
    if (const auto p = cv::flat_layer_point(Fl::event_x(), Fl::event_y(), w(), h(), pose))
      reading = reading_at((*p)[0], (*p)[1]);
  }
  on_hover(reading);
}

void fl_gl_isomesh::draw() {
  // FLTK clears valid() for a new context or a resize, and render_pixels clears it around its own
  // frame, so the projection follows the size being drawn.
  if (!valid()) {
    glLoadIdentity();
    glClearColor(bg_rgb[0], bg_rgb[1], bg_rgb[2], 1.0f);
    glEnable(GL_DEPTH_TEST);
    // Fragments at equal depth pass, so isolines drawn after a colour map at the same heights are
    // not rejected.
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, frame_w(), frame_h());
    const cv::OrthoExtents e = cv::ortho_extents(frame_w(), frame_h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(e.left, e.right, e.bottom, e.top, e.near_z, e.far_z);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glPushMatrix();
  // The calls apply to a vertex in reverse: zoom, rotation about x, rotation about y, then pan.
  // The pan is therefore neither scaled nor turned.
  glTranslatef(pan_x, pan_y, 0);
  glRotatef(rot_y, 0, 1, 0);
  glRotatef(rot_x, -1, 0, 0);
  glScalef(zoom, zoom, zoom);
  if (data_ready) {
    if (show_surface) draw_layer(surface_mode, true);
    if (show_map) draw_layer(map_mode, false);
    drawobjects();
  }
  glPopMatrix();
  glFlush();
}

void fl_gl_isomesh::draw_layer(int mode, bool surface) {
  switch (mode) {
    case 0:
      drawMesh(surface);
      break;
    case 1:
      drawCntr(surface);
      break;
    case 2:
      drawMap(surface);
      break;
    default:
      drawCntMap(surface);
      break;
  }
}

void fl_gl_isomesh::drawobjects() {
  if (show_cut_mesh) drawCutMesh();
  if (show_data) drawData();
  if (show_box) drawBox();
  if (show_grid_points) drawGridPoints();
  if (show_palette) drawPalette();
  if (show_model) drawGrilla();
}
