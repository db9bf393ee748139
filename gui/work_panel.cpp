// The progress bar and "Cancelar" under the grid controls, and the one worker that loads
// station files and runs inversions while the window goes on drawing and answering.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>

#include <cmath>

#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

using orvanta::gui::WorkEnding;

Fl_Progress* progress_bar = nullptr;
Fl_Button* cancel_button = nullptr;
orvanta::gui::BackgroundWork work;
std::string bar_label;  // the bar keeps a pointer to its label
bool cancellable = false;

constexpr double kPollSeconds = 0.1;

std::string describe(const orvanta::gui::WorkProgress& p) {
  std::string text = p.stage;
  if (p.fraction >= 0) text += format_text(" %.0f%%", 100 * p.fraction);
  if (p.seconds_left >= 0) text += format_text(" (faltam %.0f s)", std::ceil(p.seconds_left));
  return text;
}

void show_idle() {
  progress_bar->value(0);
  bar_label.clear();
  progress_bar->label(nullptr);
  cancel_button->deactivate();
}

void poll_work(void*) {
  switch (work.poll()) {
    case WorkEnding::running: {
      const auto p = work.progress();
      progress_bar->value(p.fraction >= 0 ? float(p.fraction) : 0.0f);
      bar_label = describe(p);
      progress_bar->label(bar_label.c_str());
      Fl::repeat_timeout(kPollSeconds, poll_work);
      return;
    }
    case WorkEnding::cancelled:
      log_line(format_text("%s trabajo cancelado: datos, mapa y modelo quedan como estaban", kInfo));
      log_scroll();
      break;
    case WorkEnding::failed:
      log_error(" el trabajo fallo: " + work.failure());
      break;
    case WorkEnding::completed:
    case WorkEnding::idle:
      break;
  }
  show_idle();
}

void cancel_callback(Fl_Widget*, void*) { work.cancel(); }

}  // namespace

WorkPanel create_work_panel() {
  progress_bar = new Fl_Progress(210, 380, 215, 20);
  progress_bar->minimum(0);
  progress_bar->maximum(1);
  progress_bar->selection_color(FL_BLUE);
  progress_bar->labelsize(11);
  progress_bar->tooltip("etapa do trabalho em curso e quanto falta");
  cancel_button = new Fl_Button(430, 380, 65, 20, "Cancelar");
  cancel_button->labelsize(12);
  cancel_button->tooltip("para o trabalho na próxima iteração; nada muda");
  cancel_button->callback(cancel_callback);
  show_idle();
  return {progress_bar, cancel_button};
}

bool work_in_progress() { return work.busy(); }

void finish_short_work() {
  while (work.busy() && !cancellable) Fl::wait(kPollSeconds);
}

bool refuse_while_working(const char* action) {
  if (!work.busy()) return false;
  log_error(format_text(" %s: hay un trabajo en curso (%s); espere o pulse Cancelar", action,
                        work.progress().stage.c_str()));
  return true;
}

bool run_in_background(const char* stage, orvanta::gui::Job job, Interruption interruption) {
  if (refuse_while_working(stage)) return false;
  work.start(stage, std::move(job));
  cancellable = interruption == Interruption::cancellable;
  if (cancellable) cancel_button->activate();
  Fl::add_timeout(kPollSeconds, poll_work);
  return true;
}

orvanta::inversion::Observer report_iterations(orvanta::gui::WorkControl& work, int most) {
  return [&work, most](const orvanta::inversion::IterationReport& r) {
    work.report(format_text("Iteração %i", r.iteration), double(r.iteration) / most);
    return !work.cancel_requested();
  };
}

orvanta::inversion::BuildProgress report_building(orvanta::gui::WorkControl& work) {
  return [&work](std::size_t done, std::size_t total) {
    work.report("Sensibilidade", double(done) / double(total));
  };
}
