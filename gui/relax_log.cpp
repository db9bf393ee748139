#include "relax_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "orvanta_relax.h"

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(std::size_t(n > 0 ? n : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return text.data();
}

void log_line(const std::string& text) { browser1->add(text.c_str()); }

void log_scroll() { browser1->lineposition(browser1->size(), Fl_Browser::BOTTOM); }

void log_error(const std::string& text_after_prefix) {
  log_line(kError + text_after_prefix);
  log_scroll();
}
