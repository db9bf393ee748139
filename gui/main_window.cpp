#include "gui/main_window.h"

#include <FL/Fl.H>

#include <string_view>

#include "orvanta_relax.h"

using orvanta::gui::kSmallestHeight;
using orvanta::gui::kSmallestWidth;

MainWindow::MainWindow() : Fl_Double_Window(kSmallestWidth, kSmallestHeight, "Orvanta") {
  size_range(kSmallestWidth, kSmallestHeight);
}

void MainWindow::place(orvanta::gui::Place where, Fl_Widget* widget) {
  placed_[std::size_t(where)] = widget;
}

int MainWindow::handle(int event) {
  switch (event) {
    // A drop is the window's whichever widget lies under the pointer: the value inputs would
    // otherwise take a dropped file's name as text.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
      Fl::belowmouse(this);
      return 1;
    case FL_DND_LEAVE:
      return 1;
    // The toolkit hands the dropped text to the widget that took the release: this window.
    case FL_PASTE:
      open_dropped_file(std::string_view(Fl::event_text(), std::size_t(Fl::event_length())));
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

// With no resizable widget the toolkit leaves the children where they are; the layout moves
// them.
void MainWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  const orvanta::gui::MainLayout layout = orvanta::gui::main_layout(w, h);
  for (std::size_t p = 0; p < orvanta::gui::kPlaceCount; ++p)
    if (placed_[p]) placed_[p]->resize(layout[p].x, layout[p].y, layout[p].w, layout[p].h);
}
