#include "io/failure.h"

namespace orvanta::io {
namespace {

std::string what_text(const std::filesystem::path& path, long line, const std::string& what) {
  std::string text = path.string();
  if (line > 0) text.append(":").append(std::to_string(line));
  return text.append(": ").append(what);
}

}  // namespace

Failure::Failure(std::filesystem::path path, long line, std::string what)
    : std::runtime_error(what_text(path, line, what)),
      path_(std::move(path)),
      line_(line),
      problem_(std::move(what)) {}

std::string quoted_excerpt(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7f) ? '?' : text[i];
  }
  out += text.size() > limit ? "...\"" : "\"";
  return out;
}

}  // namespace orvanta::io
