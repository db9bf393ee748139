// "&Arquivo/Exportar/Imagem PNG...": a picture of one view at its size on the screen or wider.
// The GL views are drawn again into an offscreen framebuffer, the convergence plot onto an
// image surface, so that a picture larger than the screen is drawn, not enlarged.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Input.H>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "export_callbacks.h"
#include "gui/exports.h"
#include "gui/picture_size.h"
#include "io/png_file.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

// Pictures up to this many pixels a side: 8192 x 8192 RGB is 200 MB, and software OpenGL
// draws it in seconds.
constexpr int kLargestSide = 8192;

// Null until the menu item is first used. After that the window is hidden, not destroyed, so the
// chosen view and typed width are still there when it reopens.
Fl_Double_Window* dialog = nullptr;
Fl_Choice* view_choice = nullptr;
Fl_Input* width_input = nullptr;

// Takes the picture by giving the live widget the requested size for a moment and drawing it into
// an image surface. Returns tightly packed RGB rows from the top down, or an empty vector when the
// surface's image has another depth or size.
std::vector<unsigned char> widget_pixels(Fl_Widget* widget, int width, int height) {
  const int shown_w = widget->w(), shown_h = widget->h();
  widget->size(width, height);
  std::unique_ptr<Fl_RGB_Image> image;
  {
    Fl_Image_Surface surface(width, height);
    surface.set_current();
    surface.draw(widget, 0, 0);
    // image() hands over a new image that the caller must delete, hence the unique_ptr. It is
    // declared outside the block because it has to outlive the surface.
    image.reset(surface.image());
    // Drawing must go back to the display before the surface is destroyed at the end of the block,
    // or later drawing would be aimed at a dead surface.
    Fl_Display_Device::display_device()->set_current();
  }
  // The screen size is restored before the image is checked, so the early return below cannot
  // leave the widget enlarged in the window.
  widget->size(shown_w, shown_h);
  widget->redraw();
  std::vector<unsigned char> rgb;
  if (!image || image->d() != 3 || image->w() != width || image->h() != height) return rgb;
  const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
  const std::size_t row = 3 * std::size_t(width);
  // An ld() of 0 means that rows follow each other without padding. At a width of 5 a row is 15
  // bytes; with an ld() of 16 the copy below skips one byte after each row.
  const std::size_t stride = image->ld() ? std::size_t(image->ld()) : row;
  rgb.resize(row * std::size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(rgb.data() + std::size_t(y) * row, data + std::size_t(y) * stride, row);
  return rgb;
}

// A row of the dialog's menu. The widget is fetched through a function because the global pointers
// are set only when the main window is built, after this table.
struct View {
  const char* label;  // as the menu of the dialog shows it
  Fl_Widget* (*widget)();
  bool gl;
};

// The menu is filled in this order, so its index is also the index here. The escaped slash keeps
// Fl_Choice from splitting the label into a submenu.
const std::array<View, 4> kViews = {{
    {"campo", [] { return static_cast<Fl_Widget*>(ct3); }, true},
    {"ajuste\\/resíduos", [] { return static_cast<Fl_Widget*>(ct4); }, true},
    {"cubos", [] { return static_cast<Fl_Widget*>(ct5); }, true},
    {"convergência", [] { return static_cast<Fl_Widget*>(convergence); }, false},
}};

std::vector<unsigned char> view_pixels(const View& view, int width, int height) {
  // The cast holds because the rows marked gl are ct3, ct4 and ct5; a row for another kind of
  // widget must have gl false.
  if (view.gl) return static_cast<fl_gl_isomesh*>(view.widget())->render_pixels(width, height);
  return widget_pixels(view.widget(), width, height);
}

void export_picture() {
  // Fl_Choice gives -1 when nothing is chosen; max turns that into the first view.
  const View& view = kViews[std::size_t(std::max(0, view_choice->value()))];
  Fl_Widget* widget = view.widget();
  const auto reading =
      orvanta::gui::picture_size(widget->w(), widget->h(), width_input->value(), kLargestSide);
  // A bad width is reported before the file chooser opens, so the user does not pick a name in
  // vain.
  if (!reading.size) {
    log_error(" " + reading.problem);
    return;
  }
  const std::string chosen = choose_export_file("Imagem PNG", "PNG (*.png)");
  if (chosen.empty()) return;
  const auto path = orvanta::gui::picture_export_path(chosen);
  const auto [width, height] = *reading.size;
  const auto rgb = view_pixels(view, width, height);
  if (rgb.empty()) {
    log_error(format_text(" No se pudo dibujar la vista %s en %i x %i pixeles: %s no se grabo",
                          view_choice->text(), width, height, path.c_str()));
    return;
  }
  try {
    orvanta::io::write_png(path, rgb.data(), width, height);
    log_exported({path});
  } catch (const orvanta::io::Failure& failure) {
    log_export_failure(failure);
  }
}

void build_dialog() {
  dialog = new Fl_Double_Window(330, 120, "Exportar imagem PNG");
  view_choice = new Fl_Choice(80, 10, 230, 25, "Vista");
  for (const auto& view : kViews) view_choice->add(view.label);
  view_choice->value(0);
  view_choice->tooltip(
      "a vista que a imagem mostra: o mapa do campo, o do ajuste ou dos "
      "resíduos, o modelo de cubos ou a curva de convergência");
  width_input = new Fl_Input(80, 45, 80, 25, "Largura");
  width_input->tooltip(
      "largura da imagem em pixels, a partir da largura da vista na tela; "
      "em branco, o tamanho da vista na tela. A altura segue a forma da vista");
  auto* write = new Fl_Button(150, 85, 80, 25, "Exportar...");
  write->callback([](Fl_Widget*, void*) { export_picture(); });
  auto* close = new Fl_Button(240, 85, 70, 25, "Fechar");
  close->callback([](Fl_Widget*, void*) { dialog->hide(); });
  dialog->end();
  dialog->set_non_modal();
}

}  // namespace

void export_picture_callback(Fl_Widget*, void*) {
  // Built on first use and reused afterwards; a second build would leave the old window orphaned.
  if (!dialog) build_dialog();
  dialog->show();
}
