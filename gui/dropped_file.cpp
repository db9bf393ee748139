#include "gui/dropped_file.h"

#include <cctype>
#include <optional>

#include "common/format_text.h"

namespace orvanta::gui {
namespace {

using common::format_text;

// The first line that names something: lines end in LF or CR LF, and text/uri-list comments
// begin with '#'.
std::string_view first_line(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// An address of some scheme other than a path: letters, digits, '+', '-' or '.' before "://".
bool has_scheme(std::string_view line) {
  const std::size_t colon = line.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(line[0]))) return false;
  for (char c : line.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes %XX stands for; a '%' without two hex digits, or a NUL byte, breaks the path.
std::optional<std::string> decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
    if (hi < 0 || lo < 0 || hi * 16 + lo == 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return bytes;
}

}  // namespace

DroppedFile first_dropped_file(std::string_view text) {
  const std::string_view line = first_line(text);
  if (line.empty()) return {{}, "lo soltado en la ventana no nombra ningun archivo"};
  if (!starts_with_nocase(line, "file:")) {
    if (has_scheme(line))
      return {{}, format_text("\"%s\" no es un archivo local", std::string(line).c_str())};
    return {std::string(line), {}};
  }
  std::string_view rest = line.substr(5);
  // file://host/path: the host is not checked, since desktops name the machine itself there;
  // a path that does not exist here fails to open like any other.
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  const auto path = decoded(rest);
  if (!path || path->empty() || path->front() != '/')
    return {{}, format_text("\"%s\" no es una direccion de archivo valida",
                            std::string(line).c_str())};
  return {*path, {}};
}

}  // namespace orvanta::gui
