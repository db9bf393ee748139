// "&Modelo/&Imprime": the field map as "modelo.bmp".
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <array>

#include "bmp_file.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

// The field-data plot's place in the main window.
constexpr int kCaptureX = 5, kCaptureY = 35, kCaptureW = 200, kCaptureH = 230;

// The capture, red, green and blue bytes in rows from the top.
std::array<unsigned char, 350 * 350 * 3> p{};

}  // namespace

void bmpcreate(const char* name) {
  if (!orvanta::gui::write_bmp(name, p.data(), kCaptureW, kCaptureH))
    log_error(format_text(" No se pudo grabar %s", name));
}

void printCallback(Fl_Widget*, void*) {
  ct3->window()->make_current();
  fl_read_image(p.data(), kCaptureX, kCaptureY, kCaptureW, kCaptureH, 0);
  bmpcreate("modelo.bmp");
}
