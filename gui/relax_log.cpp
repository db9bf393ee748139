/*
 * Appends lines to the log browser and scrolls it; an error does both at once.
 */
#include "relax_log.h"

#include "orvanta_relax.h"

void log_line(const std::string& text) { browser1->add(text.c_str()); }

void log_scroll() { browser1->lineposition(browser1->size(), Fl_Browser::BOTTOM); }

void log_error(const std::string& text_after_prefix) {
  log_line(kError + text_after_prefix);
  log_scroll();
}
