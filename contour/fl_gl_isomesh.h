// The OpenGL widget of the contour library: an FLTK OpenGL window that is also the contour
// object it draws. The owner hands it data through set_input_data, sets grid size, levels,
// palette, modes and flags, and calls graph_cb; the widget then draws, in one orthographic view
// that the mouse rotates, a surface layer at the interpolated heights and a flat map layer
// below it, the enabled extras, and the cube model (drawGrilla).
//
// Layer displays (surface_mode, map_mode): 0 triangle mesh, 1 isolines, 2 colour map, any
// other colour map with grey isolines.
//
// Vertices or heights that are not numbers (a flat value column, a degenerate survey) are
// left out of every drawing, so OpenGL never receives one.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "fl_isomesh.h"
#include "model_view.h"

class fl_gl_isomesh : public Fl_Gl_Window, public fl_isomesh {
 public:
  // Defaults, set by init(): isolines on both layers, level legend on, every other extra and
  // the model off, no rotation, unit scales, background 0.98 grey.
  std::array<double, 4> cut_limits;  // x min, x max, y min, y max last outlined
  int interp_method;                 // 0 inverse distance, 1 nearest neighbour, other linear
  int map_mode;
  int surface_mode;
  // The interpolation the grid holds (0, 1, 2), or 3 for none: the owner stores 3 after new
  // data or a new grid size so that the next graph_cb interpolates again.
  int last_interp;
  bool show_model;
  bool show_map;
  bool show_surface;
  bool data_ready;  // until graph_cb, a frame only clears the window
  bool show_grid_points;
  bool show_cut_mesh;
  bool show_data;
  bool show_box;
  bool show_palette;
  float rot_x;    // degrees, about -x
  float rot_y;    // degrees, about y
  float z_scale;  // height factor of the surface layer, grid and data points
  float model_exaggeration;
  float zoom;
  float pan_x;
  float pan_y;
  std::array<float, 3> fg_rgb;  // stored only
  std::array<float, 3> bg_rgb;
  // Where the cube model sits in the panel before zoom, rotation and pan; none by default.
  orvanta::contour::ModelFit model_fit;

  // Told, as the pointer moves over a drawn map, what lies under it on the flat map layer;
  // told nothing (empty) when the pointer leaves or lies off the layer.
  std::function<void(const std::optional<Reading>&)> on_hover;

  // The pointer position of the last press or drag, shared by every widget of the class.
  static int last_x;
  static int last_y;

  fl_gl_isomesh(int x, int y, int w, int h, const char* label = nullptr);
  fl_gl_isomesh(int x, int y, int w, int h, TMatrix<double>& data, const char* label = nullptr);
  ~fl_gl_isomesh() override = default;

  // Every own member back to its default; grid 100 x 100, 40 levels, 150000 open edges.
  void init();
  // Becomes the clear colour when the GL context is next set up (first frame, resize).
  void bgColor(float red, float green, float blue);
  void fgColor(float red, float green, float blue);

  // Triangulation, the interpolation when the grid does not hold it yet, the evaluations the
  // two layer displays need; then a redraw.
  void graph_cb();
  int handle(int event) override;
  void draw() override;

  void drawobjects();
  void drawMesh(bool surface);
  void drawCntr(bool surface);
  void drawMap(bool surface);
  void drawCntMap(bool surface);
  void drawCutMesh();
  void drawData();
  void drawBox();
  void drawGridPoints();
  // Band k of the level legend shows the colour of isoline level k; a few round values of the
  // contoured column, in its units, stand at their places along the bar.
  void drawPalette();
  // The cube model held in data_shifted (layout in model_view.h). A model without extent
  // draws nothing, legend included; a cube whose density is not a number is left out.
  void drawGrilla();
  // Fits the cube model in data_shifted, with its axes and labels, to the panel at the current
  // rotation, zoom, pan and exaggeration.
  void fit_model_to_panel();

  // Draws the view as the panel would show it at width x height pixels, into an offscreen
  // framebuffer, and returns red, green and blue bytes in rows from the top; empty when the GL
  // context offers no framebuffer objects or not that size. The window must be shown.
  std::vector<unsigned char> render_pixels(int width, int height);

 private:
  // The size being drawn: the panel's, or the offscreen picture's while render_pixels runs.
  int frame_w() const { return offscreen_ ? (*offscreen_)[0] : w(); }
  int frame_h() const { return offscreen_ ? (*offscreen_)[1] : h(); }
  std::optional<std::array<int, 2>> offscreen_;

  void draw_layer(int mode, bool surface);
  void draw_legend_values();
  void report_hover(bool inside);
  void colour_map_triangles(bool surface);
  void isoline_segments(bool surface, bool palette_colours);
};
