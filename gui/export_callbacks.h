// "&Arquivo/Exportar": the last model in the io layer's formats and the stations with its fit.
#pragma once

#include <functional>
#include <string>

class Fl_Widget;

// Asks where to write: `title` heads the chooser, `pattern` filters it; empty when the person
// cancels. Window tests put their own choice here instead of the toolkit's chooser.
extern std::function<std::string(const char* title, const char* pattern)> choose_export_file;

void export_ubc_callback(Fl_Widget*, void*);
void export_vtr_callback(Fl_Widget*, void*);
void export_model_csv_callback(Fl_Widget*, void*);
void export_data_callback(Fl_Widget*, void*);
