// "&Modelo/Fatias e seções...": the last model cut by a horizontal plane through one layer, or
// by a vertical plane along x (at a chosen row of y) or along y (at a chosen column of x), its
// cells coloured by density class as the model view colours its cubes, with the density bar.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/fl_draw.H>

#include <array>
#include <string>

#include "gui/model_cut.h"
#include "model_view.h"
#include "orvanta_relax.h"
#include "relax_log.h"
#include "round_ticks.h"

namespace {

namespace cv = orvanta::contour;
using orvanta::gui::CutKind;
using orvanta::gui::CutPlacement;
using orvanta::gui::PixelBox;

constexpr int kFontSize = 11;
constexpr int kTick = 4;

// Measures in the current FLTK font, so fl_font must have been called first; it is also the
// measure handed to fitting_ticks for horizontal scales.
double text_width(const std::string& text) { return fl_width(text.c_str()); }

void text_at(const std::string& text, int x, int y) { fl_draw(text.c_str(), x, y); }

// The cells of one cut, its axes in km and the density bar.
class CutPlot : public Fl_Widget {
 public:
  CutPlot(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

  // The plot owns its copy of the cut, so later drawing does not go back to the model. redraw()
  // only marks the widget; FLTK calls draw() afterwards.
  void show_cut(orvanta::gui::ModelCut cut, CutKind kind, std::array<double, 2> densities) {
    cut_ = std::move(cut);
    kind_ = kind;
    densities_ = densities;
    redraw();
  }

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), color());
    // Set before the axes and the bar, whose tick spacing and label positions are measured in this
    // font.
    fl_font(FL_HELVETICA, kFontSize);
    // The margins hold the tick labels, captions and density bar. For the 580 by 444 plot at (0,
    // 56) this leaves 500 by 328 pixels starting at (60, 80).
    const PixelBox room{x() + 60, y() + 24, w() - 60 - 20, h() - 24 - 92};
    const CutPlacement place(cut_, kind_, room);
    const auto [lo, hi] = densities_;
    for (const orvanta::gui::CutCell& c : cut_.cells) {
      const auto k = cv::density_class_between(c.density, lo, hi);
      // A cell without a density class keeps the background colour painted above.
      if (!k) continue;
      const cv::Rgb8& rgb = cv::kDensityColours[std::size_t(*k)];
      fl_color(rgb[0], rgb[1], rgb[2]);
      const PixelBox b = place.cell_box(c);
      fl_rectf(b.x, b.y, b.w, b.h);
    }
    fl_color(FL_BLACK);
    const PixelBox a = place.area();
    // The extra pixel puts the right and bottom edges just past the area, on the row where the
    // horizontal axis ticks start.
    fl_rect(a.x, a.y, a.w + 1, a.h + 1);
    draw_axes(place);
    draw_density_bar({room.x, y() + h() - 40, room.w - 50, 12});
    fl_pop_clip();
  }

 private:
  void draw_axes(const CutPlacement& place) {
    const PixelBox a = place.area();
    const int bottom = a.y + a.h;
    for (const cv::Tick& t : cv::fitting_ticks(cut_.u_lo, cut_.u_hi, a.w, text_width)) {
      const int x = place.x_at(t.value);
      fl_line(x, bottom, x, bottom + kTick);
      // Centred under the tick; fl_draw takes the baseline, so a line height is added to clear the
      // tick.
      text_at(t.text, x - int(text_width(t.text)) / 2, bottom + kTick + fl_height());
    }
    const std::string across = kind_ == CutKind::along_y ? "y (km)" : "x (km)";
    text_at(across, a.x + (a.w - int(text_width(across))) / 2, bottom + kTick + 2 * fl_height());

    // Labels on the vertical axis stack, so what limits their number is the line height, whatever
    // the text.
    const auto row_height = [](const std::string&) { return double(fl_height()); };
    for (const cv::Tick& t : cv::fitting_ticks(cut_.v_lo, cut_.v_hi, a.h, row_height)) {
      const int y = place.y_at(t.value);
      fl_line(a.x - kTick, y, a.x, y);
      text_at(t.text, a.x - kTick - 2 - int(text_width(t.text)),
              y + fl_height() / 2 - fl_descent());
    }
    const std::string down = kind_ == CutKind::horizontal ? "y (km)" : "profundidade (km)";
    // The caption starts left of the area but is held at least 4 pixels inside the widget.
    text_at(down, std::max(x() + 4, a.x - 40), a.y - 6);
  }

  // Eleven swatches, one per class, and round densities under their place on the bar.
  void draw_density_bar(const PixelBox& bar) {
    const auto [lo, hi] = densities_;
    for (int k = 0; k < cv::kDensityClasses; ++k) {
      const cv::Rgb8& rgb = cv::kDensityColours[std::size_t(k)];
      fl_color(rgb[0], rgb[1], rgb[2]);
      // Each swatch ends where the next begins, so integer rounding leaves no gaps. With a
      // 450-pixel bar and 11 classes the first edges are 0, 40 and 81, giving widths of 40 and 41.
      const int x0 = bar.x + bar.w * k / cv::kDensityClasses;
      fl_rectf(x0, bar.y, bar.x + bar.w * (k + 1) / cv::kDensityClasses - x0, bar.h);
    }
    fl_color(FL_BLACK);
    fl_rect(bar.x, bar.y, bar.w, bar.h);
    for (const cv::Tick& t : cv::fitting_ticks(lo, hi, bar.w, text_width)) {
      // Equal limits would divide by zero, so the tick then goes to the left end. With limits -200
      // and 300, density 0 lies at 0.4, which is 180 pixels along a 450-pixel bar.
      const double at = hi > lo ? (t.value - lo) / (hi - lo) : 0;
      const int x = bar.x + int(at * bar.w);
      fl_line(x, bar.y + bar.h, x, bar.y + bar.h + kTick);
      text_at(t.text, x - int(text_width(t.text)) / 2, bar.y + bar.h + kTick + fl_height());
    }
    text_at("kg/m³", bar.x + bar.w + 8, bar.y + bar.h);
  }

  orvanta::gui::ModelCut cut_;
  CutKind kind_ = CutKind::horizontal;
  std::array<double, 2> densities_{};
};

struct KindControl {
  CutKind kind;
  const char* label;
  const char* tooltip;
  const char* position;  // what the spinner counts
};
// The order is shared: the same index picks the button, the remembered position and the entry
// here.
constexpr KindControl kKinds[] = {
    {CutKind::horizontal, "Horizontal", "fatia horizontal numa camada do modelo", "camada"},
    {CutKind::along_x, "Ao longo de x", "seção vertical ao longo de x, numa linha de y", "linha"},
    {CutKind::along_y, "Ao longo de y", "seção vertical ao longo de y, numa coluna de x", "coluna"},
};

// Holds the controls and the plot. Every change of a control leads to refresh(), which reads them
// all again, corrects the position and hands the plot a new cut, so no other path has to keep the
// parts in step.
class SliceWindow : public Fl_Double_Window {
 public:
  // Widgets created before end() become children of this window, which then owns and deletes them.
  SliceWindow() : Fl_Double_Window(580, 500, "Fatias e seções") {
    int x = 10;
    for (std::size_t n = 0; n < std::size(kKinds); ++n) {
      auto* b = new Fl_Round_Button(x, 8, n == 0 ? 100 : 125, 22, kKinds[n].label);
      b->type(FL_RADIO_BUTTON);
      b->tooltip(kKinds[n].tooltip);
      b->callback(changed, this);
      kind_buttons_[n] = b;
      x += b->w();
    }
    // Radio buttons start unset; this picks the horizontal cut, matching kind_shown_ and the
    // spinner's first label.
    kind_buttons_[0]->setonly();
    position_ = new Fl_Spinner(470, 8, 60, 22, kKinds[0].position);
    position_->tooltip("qual camada, linha ou coluna do modelo");
    position_->step(1);
    position_->callback(changed, this);
    span_ = new Fl_Box(10, 34, 560, 18);
    span_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    span_->labelsize(12);
    plot_ = new CutPlot(0, 56, 580, 444);
    end();
  }

  // The last model as the controls ask for it; a position beyond a smaller new model is held
  // to its last cut.
  void refresh() {
    std::size_t chosen = 0;
    for (std::size_t n = 0; n < std::size(kKinds); ++n)
      if (kind_buttons_[n]->value()) chosen = n;
    const KindControl& kind = kKinds[chosen];
    const int count = orvanta::gui::cut_count(shown_model.mesh, kind.kind);
    // Each kind keeps its own position. Leaving layer 4 (kept as 3) for another kind and coming
    // back shows 4 again, unless the model has shrunk.
    if (chosen != kind_shown_) position_->value(positions_[chosen] + 1);
    kind_shown_ = chosen;
    // The upper limit stays at 1 or more so that the range is never reversed when there are no
    // cuts.
    position_->range(1, std::max(1, count));
    if (std::string(position_->label()) != kind.position) {
      position_->copy_label(kind.position);
      redraw();  // the label lies outside the spinner, over the window's background
    }
    if (position_->value() > count) position_->value(count);
    // The spinner counts from 1 and the cut functions from 0. With 5 layers, a spinner left at 8
    // is first brought to 5 and gives index 4.
    const int at = std::max(0, int(position_->value()) - 1);
    positions_[chosen] = at;

    const auto span = orvanta::gui::cut_span(shown_model.mesh, kind.kind, at);
    const char* across = kind.kind == CutKind::horizontal ? "profundidade"
                         : kind.kind == CutKind::along_x  ? "y"
                                                          : "x";
    // The formatted text is a temporary, so the box must copy it; label() would keep only the
    // pointer.
    span_->copy_label(format_text("%s %d de %d: %s de %g a %g km", kind.position, at + 1, count,
                                  across, span[0], span[1])
                          .c_str());
    // Without limits both ends become 0, which the density bar handles as equal limits.
    const auto densities = orvanta::gui::density_limits(shown_model);
    plot_->show_cut(orvanta::gui::model_cut(shown_model, kind.kind, at), kind.kind,
                    densities.value_or(std::array<double, 2>{0, 0}));
  }

 private:
  // FLTK callbacks are plain functions, so the window arrives as the user data given at
  // registration.
  static void changed(Fl_Widget*, void* window) { static_cast<SliceWindow*>(window)->refresh(); }

  std::array<Fl_Round_Button*, std::size(kKinds)> kind_buttons_{};
  std::array<int, std::size(kKinds)> positions_{};
  std::size_t kind_shown_ = 0;
  Fl_Spinner* position_ = nullptr;
  Fl_Box* span_ = nullptr;
  CutPlot* plot_ = nullptr;
};

SliceWindow* slices = nullptr;  // made at the first use, kept until the program ends

}  // namespace

void slices_callback(Fl_Widget*, void*) {
  if (shown_model.density.empty()) {
    log_error(" Fatias e seções: no hay modelo; haga una inversión (Modelo/Inversão)");
    return;
  }
  if (!slices) {
    // Clears the group FLTK is adding to, so that the new window is a top-level one and not a
    // child of another.
    Fl_Group::current(nullptr);
    slices = new SliceWindow;
  }
  // Refreshed before it is shown, because a hidden window is not kept up to date with new models.
  slices->refresh();
  slices->show();
}

void show_model_in_slices() {
  // Does nothing while the window is unmade or hidden; slices_callback brings it up to date on
  // opening.
  if (slices && slices->shown()) slices->refresh();
}
