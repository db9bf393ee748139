// A figure drawn with cairo onto an image and encoded as PNG (by io's libpng encoder, quickly).
// Coordinates are CSS pixels of the page (y down); the image holds `scale` device pixels per CSS
// pixel so that lines and text stay sharp on fine screens and when zoomed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/colour_scale.h"
#include "report/figure.h"
#include "report/plot_frame.h"

namespace orvanta::report {

enum class Align { start, middle, end };

class Canvas {
 public:
  // A white figure of width x height CSS pixels. Throws std::runtime_error when cairo cannot
  // make it (out of memory).
  Canvas(int width, int height, double scale = 2);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }

  void set_colour(const Rgb& c) const { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
  void set_grey(double level) const { cairo_set_source_rgb(cr_, level, level, level); }

  // Text in DejaVu Sans at `size` CSS pixels, placed by its box about (x, y) and turned by
  // `degrees` counter-clockwise about that point.
  void text(const std::string& s, double x, double y, double size, Align h, Align v,
            double degrees = 0, bool bold = false) const;
  double text_width(const std::string& s, double size, bool bold = false) const;

  void line(double x0, double y0, double x1, double y1, double width) const;
  void rectangle_outline(const Box& b, double width) const;

  // Paints `rgba` (device pixels of the box, rows from the top, cairo's premultiplied ARGB32
  // in native byte order; 0 is transparent) into the box.
  void paint_pixels(const Box& box, int pixel_width, int pixel_height,
                    std::vector<std::uint32_t>& rgba) const;
  // The device pixels a box covers.
  int pixels(double css) const;

  // The picture as PNG. Throws std::runtime_error when cairo failed while drawing.
  Figure finish() const;

 private:
  int width_, height_;
  double scale_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The advance of a text in DejaVu Sans at `size` CSS pixels, measured before any canvas is made
// (to size a figure by its labels).
double text_width(const std::string& s, double size, bool bold = false);

// A colour as cairo's ARGB32 pixel, opaque.
std::uint32_t argb(const Rgb& c);

}  // namespace orvanta::report
