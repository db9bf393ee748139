// The grid and level controls, "&Arquivo/&Plotar" and "Ajuste".
#include <FL/Fl_Menu_Item.H>

#include <memory>

#include "contour_view.h"
#include "gui/field_range.h"
#include "gui/remembered_settings.h"
#include "gui/residual_map.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

using orvanta::gui::value_in_range;

bool showing_residual = false;

// Palette 5 is the diverging one, blue below zero and red above; the fit keeps the isolines of
// the rgb palette.
void style_lower_map() {
  ct4->set_palette(showing_residual ? 5 : 4);
  ct4->centred_on_zero = showing_residual;
  ct4->map_mode = ct4->surface_mode = showing_residual ? 2 : 1;
}

void show_reading(const std::optional<fl_isomesh::Reading>& r) {
  if (!r)
    hover_status->copy_label("");
  else if (r->value)
    hover_status->copy_label(
        format_text("x = %.6g   y = %.6g   valor = %.6g", r->x, r->y, *r->value).c_str());
  else
    hover_status->copy_label(format_text("x = %.6g   y = %.6g   sem valor", r->x, r->y).c_str());
}

unsigned grid_value(const Fl_Value_Input* field) {
  return static_cast<unsigned>(value_in_range(*field));
}

// A typed value beyond the field's range is replaced by the nearest one, which the field then
// shows, and the log says so.
void hold_in_range(Fl_Value_Input* field, const char* name) {
  const double typed = field->value(), held = value_in_range(*field);
  if (typed == held) return;
  log_error(format_text(" Grade %s: %g fuera del rango %g a %g; se usa %g", name, typed,
                        field->minimum(), field->maximum(), held));
  field->value(held);
}

void take_grid_controls(fl_gl_isomesh* w) {
  hold_in_range(gx, "x");
  hold_in_range(gy, "y");
  hold_in_range(lv, "z");
  w->grid_nx = grid_value(gx);
  w->grid_ny = grid_value(gy);
  w->n_levels = grid_value(lv);
}

// A map needs distinct positions and a value that varies; otherwise its normalisation has no
// scale and the picture would be made of non-numbers.
bool drawable(const fl_gl_isomesh* w, const std::string& what) {
  if (!w->norm_xy_finite) {
    log_error(format_text(" Las estaciones de %s estan todas en la misma posicion: no hay mapa",
                          what.c_str()));
    return false;
  }
  if (!w->norm_value_finite) {
    log_error(format_text(" Los valores de %s son todos iguales: no hay mapa", what.c_str()));
    return false;
  }
  return true;
}

// Grids and contours a copy of the plot's data in the worker; the plot keeps drawing its
// earlier map until the new one replaces it. Grid values typed meanwhile stay, and make the
// next plot grid again.
void grid_in_background(fl_gl_isomesh* w) {
  auto mesh = std::make_shared<fl_isomesh>(static_cast<const fl_isomesh&>(*w));
  const int method = w->interp_method, last = w->last_interp;
  const int surface = w->surface_mode, map = w->map_mode;
  const auto grid = [=](orvanta::gui::WorkControl&) {
    const int done = orvanta::contour::compute_layers(*mesh, method, last, surface, map);
    return [w, mesh, done] {
      const unsigned nx = w->grid_nx, ny = w->grid_ny, levels = w->n_levels;
      const bool retyped = nx != mesh->grid_nx || ny != mesh->grid_ny || levels != mesh->n_levels;
      static_cast<fl_isomesh&>(*w) = std::move(*mesh);
      w->last_interp = done;
      if (retyped) {
        w->grid_nx = nx, w->grid_ny = ny, w->n_levels = levels;
        w->last_interp = 3;
      }
      w->data_ready = true;
      w->redraw();
    };
  };
  run_in_background("Gradeando", grid, Interruption::runs_to_end);
}

}  // namespace

// Called at every key typed: the value is held to the range without rewriting the field.
void cb_gx(Fl_Value_Input*, void*) {
  ct3->grid_nx = grid_value(gx);
  ct3->last_interp = 3;
  remember_controls();
}

void cb_gy(Fl_Value_Input*, void*) {
  ct3->grid_ny = grid_value(gy);
  ct3->last_interp = 3;
  remember_controls();
}

void cb_lv(Fl_Value_Input*, void*) {
  ct3->n_levels = grid_value(lv);
  ct3->last_interp = 3;
  remember_controls();
}

// The inversions read the height when they start; here a change is only kept for later runs.
void cb_alt(Fl_Value_Input*, void*) { remember_controls(); }

void build_graph() {
  take_grid_controls(ct3);
  grid_in_background(ct3);
}

void build_out_graf() {
  take_grid_controls(ct4);
  grid_in_background(ct4);
}

void plotCallback(Fl_Widget*, void*) {
  finish_short_work();
  if (refuse_while_working("Plotar")) return;
  if (d.n_rows == 0) {
    log_error(" No hay datos: abra un archivo de estaciones (Arquivo/Abrir) antes de plotar");
    return;
  }
  if (!drawable(ct3, file_)) return;
  ct3->set_palette(4);
  build_graph();
}

void cb__btt_grp(Fl_Button*, void*) {
  finish_short_work();
  if (refuse_while_working("Ajuste")) return;
  if (!drawable(ct4, showing_residual ? "los residuos" : "el campo calculado")) return;
  style_lower_map();
  build_out_graf();
}

bool residual_view() { return showing_residual; }

// The fit's own stations, not d: a file opened since the run may have replaced them there.
void show_fitted_field() {
  const TMatrix<double> observed = orvanta::gui::station_rows(fitted_stations);
  e = observed;
  for (int r = 0; r < static_cast<int>(e.n_rows); ++r) e[r][2] = Ggm[r][0];
  ct4->set_input_data(showing_residual ? orvanta::gui::residual_table(observed, Ggm) : e);
  ct4->last_interp = 3;
  _btt_grp->activate();
}

void residual_callback(Fl_Widget* w, void*) {
  auto* item = const_cast<Fl_Menu_Item*>(static_cast<Fl_Menu_*>(w)->mvalue());
  finish_short_work();
  if (refuse_while_working("Mapa de resíduos")) {
    showing_residual ? item->set() : item->clear();
    return;
  }
  showing_residual = item->value() != 0;
  if (!_btt_grp->active()) {
    log_error(" Mapa de resíduos: no hay campo ajustado; haga una inversión (Modelo/Inversão)");
    return;
  }
  show_fitted_field();
  cb__btt_grp(_btt_grp, nullptr);
}

void watch_map_hover() {
  ct3->on_hover = show_reading;
  ct4->on_hover = show_reading;
}
