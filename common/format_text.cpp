/*
 * Measures the text with one vsnprintf pass, then writes it with a second.
 */
#include "format_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace orvanta::common {

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // One extra char for the terminator; a negative n leaves just that, giving empty text.
  std::vector<char> text(std::size_t(n > 0 ? n : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return text.data();
}

}  // namespace orvanta::common
