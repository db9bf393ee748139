// The one failure of every reader and writer: which file, which line, what was wrong. Each
// program words it in its own language at its edge.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvanta::io {

class Failure : public std::runtime_error {
 public:
  // line 0: the file as a whole (it cannot be opened, written, or it ends too early).
  Failure(std::filesystem::path path, long line, std::string what);

  const std::filesystem::path& path() const { return path_; }
  long line() const { return line_; }
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path path_;
  long line_;
  std::string problem_;
};

// A piece of offending text fit for a message: at most `limit` characters, control bytes shown
// as '?', and "..." where it was cut.
std::string quoted_excerpt(std::string_view text, std::size_t limit = 40);

}  // namespace orvanta::io
