// The UBC-GIF layout of a list: a count line, then that many lines of fields, with "!" starting
// a comment on any line (the manuals' examples put one after the count) and blank lines
// skipped. The list's own readers check the fields of each line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"

namespace orvanta::io {

class CountedLines {
 public:
  // `items` names what the lines hold, for messages: "points". Throws Failure when the file
  // cannot be read, holds no count line, or its count is not a whole number from 1.
  CountedLines(const std::filesystem::path& path, std::string items);

  // The fields of the next line of the list, valid until the next call; false after the last.
  // Throws Failure for a line beyond the count, or an end before it.
  bool next(std::vector<std::string_view>& fields);
  long count() const { return count_; }
  const LineReader& reader() const { return reader_; }

 private:
  bool next_fields(std::vector<std::string_view>& fields);
  LineReader reader_;
  std::string items_, line_;
  long count_ = 0, read_ = 0;
};

}  // namespace orvanta::io
