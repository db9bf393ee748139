// "&Arquivo/Exportar": the last model in the io layer's formats, the stations with its fit, and
// pictures of the views.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/failure.h"

class Fl_Widget;

// Asks where to write: `title` heads the chooser, `pattern` filters it; empty when the person
// cancels. Window tests put their own choice here instead of the toolkit's chooser.
extern std::function<std::string(const char* title, const char* pattern)> choose_export_file;

void export_ubc_callback(Fl_Widget*, void*);
void export_vtr_callback(Fl_Widget*, void*);
void export_model_csv_callback(Fl_Widget*, void*);
void export_data_callback(Fl_Widget*, void*);
// "Imagem PNG...": a dialog choosing the view and the picture's width.
void export_picture_callback(Fl_Widget*, void*);

// A line per file written; a red line naming the file and what went wrong.
void log_exported(const std::vector<std::filesystem::path>& paths);
void log_export_failure(const orvanta::io::Failure& failure);
