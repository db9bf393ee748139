// Lines of a text file with CR, LF and CR LF ends read alike, and bounds on a line's length and
// on the bytes read, so that endless input (a device, a binary file, a pipe that never ends) is
// refused instead of read into memory. A UTF-8 byte-order mark at the start is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"

namespace orvanta::io {

inline constexpr std::size_t kMaxLineLength = 1 << 20;
// 256 MiB: some million stations, far beyond what any survey file holds.
inline constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(1) << 28;

// Why a LineReader stopped, for the programs that word its failures in their own language.
enum class ReadRefusal { cannot_open, folder, line_too_long, file_too_large, read_error };

class ReadFailure : public Failure {
 public:
  ReadFailure(std::filesystem::path path, long line, ReadRefusal refusal, std::string what);
  ReadRefusal refusal() const { return refusal_; }

 private:
  ReadRefusal refusal_;
};

class LineReader {
 public:
  // Throws ReadFailure when the path cannot be opened as a file (a folder is not a file) or is
  // a file larger than max_bytes.
  explicit LineReader(std::filesystem::path path, std::size_t max_line = kMaxLineLength,
                      std::uintmax_t max_bytes = kMaxFileSize);

  // The next line without its end; false at the end of the file. Throws ReadFailure for a line
  // longer than the bound, for input that goes on past max_bytes, or a read error.
  bool next(std::string& line);
  // The number of the line last returned, from 1.
  long line_number() const { return line_number_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::size_t max_line_;
  std::uintmax_t max_bytes_, bytes_read_ = 0;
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
