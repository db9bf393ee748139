// printf-style formatting into a string of any length: paths and numbers in messages are never
// cut to a fixed buffer.
#pragma once

#include <string>

namespace orvanta::common {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvanta::common
