#include "io/line_reader.h"

#include <algorithm>

namespace orvanta::io {

ReadFailure::ReadFailure(std::filesystem::path path, long line, ReadRefusal refusal,
                         std::string what)
    : Failure(std::move(path), line, std::move(what)), refusal_(refusal) {}

LineReader::LineReader(std::filesystem::path path, std::size_t max_line, std::uintmax_t max_bytes)
    : path_(std::move(path)), max_line_(max_line), max_bytes_(max_bytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path_, ec);
  if (std::filesystem::is_directory(status))
    throw ReadFailure(path_, 0, ReadRefusal::folder, "is a folder, not a file");
  // A regular file's size is known before reading; a device or a pipe is counted as it is read.
  if (std::filesystem::is_regular_file(status)) {
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (!ec && size > max_bytes_)
      throw ReadFailure(path_, 0, ReadRefusal::file_too_large,
                        "holds " + std::to_string(size) + " bytes, more than the limit of " +
                            std::to_string(max_bytes_));
  }
  in_.open(path_, std::ios::binary);
  if (!in_) throw ReadFailure(path_, 0, ReadRefusal::cannot_open, "cannot be opened");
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
  // The file buffer throws for a failed read (EIO, EISDIR) instead of reporting an end.
  try {
    for (;;) {
      const int c = buf->sbumpc();
      if (c == std::char_traits<char>::eof()) break;
      any = true;
      if (++bytes_read_ > max_bytes_)
        throw ReadFailure(path_, line_number_ + 1, ReadRefusal::file_too_large,
                          "goes on past the limit of " + std::to_string(max_bytes_) + " bytes");
      if (c == '\n') break;
      if (c == '\r') {
        if (buf->sgetc() == '\n') buf->sbumpc(), ++bytes_read_;
        break;
      }
      if (line.size() >= max_line_)
        throw ReadFailure(path_, line_number_ + 1, ReadRefusal::line_too_long,
                          "line longer than " + std::to_string(max_line_) + " characters");
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::ios_base::failure& e) {
    throw ReadFailure(path_, line_number_ + 1, ReadRefusal::read_error,
                      "cannot be read: " + e.code().message());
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
