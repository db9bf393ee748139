#include "io/line_reader.h"

#include "io/failure.h"

#include <algorithm>

namespace orvanta::io {

LineReader::LineReader(std::filesystem::path path, std::size_t max_line)
    : path_(std::move(path)), max_line_(max_line) {
  std::error_code ec;
  if (std::filesystem::is_directory(path_, ec)) throw Failure(path_, 0, "is a folder, not a file");
  in_.open(path_, std::ios::binary);
  if (!in_) throw Failure(path_, 0, "cannot be opened");
  if (in_.peek() == 0xEF) {
    char bom[3] = {};
    in_.read(bom, 3);
    if (std::string_view(bom, 3) != "\xEF\xBB\xBF") {
      in_.clear();
      in_.seekg(0);
    }
  }
}

bool LineReader::next(std::string& line) {
  line.clear();
  std::streambuf* buf = in_.rdbuf();
  bool any = false;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      break;
    }
    if (line.size() >= max_line_)
      throw Failure(path_, line_number_ + 1,
                    "line longer than " + std::to_string(max_line_) + " characters");
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  ++line_number_;
  return true;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && is_separator(line[pos])) ++pos;
    if (pos == line.size()) break;
    std::size_t end = pos;
    while (end < line.size() && !is_separator(line[end])) ++end;
    out.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split_delimited(std::string_view line, char delimiter) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(line.find(delimiter, start), line.size());
    out.push_back(trim_blanks(line.substr(start, end - start)));
    if (end == line.size()) return out;
    start = end + 1;
  }
}

}  // namespace orvanta::io
