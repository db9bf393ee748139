// Lines of the desktop program's log list. Texts carry the list's own format codes: blue,
// small, italic and bold for information, red for errors.
#pragma once

#include <string>

#include "format_text.h"

using orvanta::common::format_text;

inline constexpr const char* kInfo = "@C4@s@i@b";
inline constexpr const char* kError = "@C1@s@i@b";

// Adds one line to the log.
void log_line(const std::string& text);
// Scrolls the log so that its last line is at the bottom; called after each group of lines.
void log_scroll();
// One red line, scrolled into view.
void log_error(const std::string& text_after_prefix);
