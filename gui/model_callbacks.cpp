// The model menu and the model view's controls, until the inversion is in place.
#include "orvanta_relax.h"
#include "relax_log.h"

void inversion_callback(Fl_Widget*, void*) {
  log_error(" La inversion todavia no esta disponible en este programa");
}

void modCallback(Fl_Widget*, void*) { log_error(" No hay modelo: haga primero una inversion"); }

void zo_callback(Fl_Widget*, void*) {}
void cb_xpan(Fl_Widget*, void*) {}
void cb_ypan(Fl_Widget*, void*) {}
