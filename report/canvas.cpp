/*
 * Draws text, lines, outlines and pixel blocks through cairo onto an RGB24 image and turns the
 * result into PNG bytes. The constructor scales the context once, so later calls work in CSS
 * pixels while the image holds more device pixels. Colour is state of the context: a caller sets
 * it first, and text and lines use whatever was set last. Drawing calls do not look at cairo's
 * status; cairo keeps an error in the context, and finish() turns it into an exception.
 */
#include "report/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "io/png_file.h"

namespace orvanta::report {
namespace {

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(status));
}

void select_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Uses the pen's advance rather than the inked width, so spaces at the ends count. Saving and
// restoring leaves the caller's font as it was.
double advance(cairo_t* cr, const std::string& s, double size, bool bold) {
  cairo_save(cr);
  select_font(cr, size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  cairo_restore(cr);
  return extents.x_advance;
}

// Offset from the anchor point to the start of a box: for a length of 40 it is 0, -20 or -40. It
// serves both directions.
double anchor(Align a, double length) {
  return a == Align::start ? 0 : a == Align::middle ? -length / 2 : -length;
}

}  // namespace

// Members initialise in the order the class declares them: pixels() reads scale_ and cairo_create
// needs surface_, so scale_, surface_ and cr_ must stay declared in that order.
Canvas::Canvas(int width, int height, double scale)
    : width_(width),
      height_(height),
      scale_(scale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(width), pixels(height))),
      cr_(cairo_create(surface_)) {
  // The destructor does not run when a constructor throws, so both objects are released here. The
  // status is copied first because the context is gone by the time check() throws. A failed
  // surface also puts its context in error, so one test covers both.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    const cairo_status_t status = cairo_status(cr_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    check(status);
  }
  cairo_scale(cr_, scale_, scale_);
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

int Canvas::pixels(double css) const { return int(std::lround(css * scale_)); }

void Canvas::text(const std::string& s, double x, double y, double size, Align h, Align v,
                  double degrees, bool bold) const {
  cairo_save(cr_);
  select_font(cr_, size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, s.c_str(), &extents);
  cairo_font_extents_t font;
  cairo_font_extents(cr_, &font);
  cairo_translate(cr_, x, y);
  // With y pointing down, cairo turns clockwise for positive angles, hence the minus sign.
  cairo_rotate(cr_, -degrees * std::numbers::pi / 180);
  // Vertical placement by the font's ascent and descent, not the glyphs', so that labels of
  // one row share a baseline whatever their letters.
  const double box = font.ascent + font.descent;
  // cairo places text by its baseline. With an ascent of 9 and a descent of 3, the baseline lies 9
  // below the point for start, 3 below for middle and 3 above for end. Moving after the rotation
  // turns these offsets with the text.
  cairo_move_to(cr_, anchor(h, extents.x_advance), font.ascent + anchor(v, box));
  cairo_show_text(cr_, s.c_str());
  cairo_restore(cr_);
}

double Canvas::text_width(const std::string& s, double size, bool bold) const {
  return advance(cr_, s, size, bold);
}

double text_width(const std::string& s, double size, bool bold) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(surface);
  const double width = advance(cr, s, size, bold);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return width;
}

void Canvas::line(double x0, double y0, double x1, double y1, double width) const {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Canvas::rectangle_outline(const Box& b, double width) const {
  cairo_set_line_width(cr_, width);
  cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
  cairo_stroke(cr_);
}

void Canvas::paint_pixels(const Box& box, int pixel_width, int pixel_height,
                          std::vector<std::uint32_t>& rgba) const {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixel_width);
  // The vector is packed without row padding, so cairo's stride has to be exactly four bytes per
  // pixel. cairo returns -1 for a width it cannot handle, which is refused here too.
  if (stride != pixel_width * 4) throw std::runtime_error("drawing failed: unexpected stride");
  // The image borrows the vector's memory without copying it. cairo_restore drops the source and
  // the destroy below ends the loan before the caller gets its vector back.
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(rgba.data()),
                                          CAIRO_FORMAT_ARGB32, pixel_width, pixel_height, stride);
  cairo_save(cr_);
  cairo_translate(cr_, box.x, box.y);
  cairo_scale(cr_, box.w / pixel_width, box.h / pixel_height);
  cairo_set_source_surface(cr_, image, 0, 0);
  // The filter belongs to the source pattern, so it is set after the source. Nearest keeps
  // coloured pixels from blending with transparent neighbours.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
}

Figure Canvas::finish() const {
  check(cairo_status(cr_));
  // cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(surface_);
  // cairo keeps each pixel as one native-endian 32-bit word, x, red, green, blue from the top.
  const int w = cairo_image_surface_get_width(surface_),
            h = cairo_image_surface_get_height(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  std::vector<std::uint8_t> rgb(3 * std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    // Rows lie stride bytes apart in the image but are packed at three bytes per pixel in the
    // output. A word 0x00336699 becomes the bytes 0x33, 0x66, 0x99.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    std::uint8_t* out = &rgb[3 * std::size_t(y) * std::size_t(w)];
    for (int x = 0; x < w; ++x) {
      out[3 * x] = std::uint8_t(row[x] >> 16), out[3 * x + 1] = std::uint8_t(row[x] >> 8);
      out[3 * x + 2] = std::uint8_t(row[x]);
    }
  }
  // The PNG has device pixels, but the figure reports its size in CSS pixels.
  return {io::png_bytes(rgb.data(), w, h, io::PngEffort::quick), width_, height_};
}

std::uint32_t argb(const Rgb& c) {
  const auto level = [](double v) {
    return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  // With full alpha, premultiplied and plain colour are the same, so the levels go in unchanged;
  // 0.5 becomes 128.
  return 0xff000000u | level(c.r) << 16 | level(c.g) << 8 | level(c.b);
}

}  // namespace orvanta::report
