// The main window: whenever its size changes its widgets take their places from main_layout,
// so that the plots grow with it, and a file dropped anywhere on it opens as "Abrir" opens one.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <array>

#include "gui/main_layout.h"

class MainWindow : public Fl_Double_Window {
 public:
  // 800 x 500, titled "Orvanta", and no smaller.
  MainWindow();

  // `widget` is to lie at `where` of the layout at every size.
  void place(orvanta::gui::Place where, Fl_Widget* widget);

  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  std::array<Fl_Widget*, orvanta::gui::kPlaceCount> placed_{};
};
