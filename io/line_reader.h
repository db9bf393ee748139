// Lines of a text file with CR, LF and CR LF ends read alike, and a bound on a line's length so
// that endless input without line ends (a device, a binary file) is refused instead of read
// into memory. A UTF-8 byte-order mark at the start is skipped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::io {

inline constexpr std::size_t kMaxLineLength = 1 << 20;

class LineReader {
 public:
  // Throws Failure when the path cannot be opened as a file (a folder is not a file).
  explicit LineReader(std::filesystem::path path, std::size_t max_line = kMaxLineLength);

  // The next line without its end; false at the end of the file. Throws Failure for a line
  // longer than the bound or a read error.
  bool next(std::string& line);
  // The number of the line last returned, from 1.
  long line_number() const { return line_number_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::size_t max_line_;
  std::ifstream in_;
  long line_number_ = 0;
};

// Blank, tab, comma and CR separate the fields of a line.
bool is_separator(char c);
// The fields of a line between separators.
std::vector<std::string_view> split_fields(std::string_view line);
// The text without the blanks, tabs and CRs around it.
std::string_view trim_blanks(std::string_view text);
// The fields of a line between `delimiter`s, blanks around them trimmed and empty fields kept,
// so that a missing value in a comma-separated row stays in its column.
std::vector<std::string_view> split_delimited(std::string_view line, char delimiter);

}  // namespace orvanta::io
