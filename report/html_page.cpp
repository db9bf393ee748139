/*
 * Builds the whole page as one string, appended to in reading order. html_page writes the head and
 * walks the sections, and the two append helpers add figures and tables to the same string. Text
 * from the caller goes through escape_html once on its way in and pictures through base64, so
 * callers pass plain text and raw PNG bytes.
 */
#include "report/html_page.h"

namespace orvanta::report {
namespace {

// Figures sit as white cards on a grey page, so that each picture's extent is plain to the eye
// (and to a test that looks for them in a screenshot).
constexpr std::string_view kStyle = R"(
body { margin: 0; padding: 16px 24px 32px; background: #e9ecef; color: #1d232a;
       font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; font-size: 14px; }
h1 { font-size: 22px; margin: 4px 0 2px; }
h2 { font-size: 17px; margin: 26px 0 8px; border-bottom: 1px solid #b8c0c8; padding-bottom: 3px; }
p.subtitle { margin: 0 0 8px; color: #46515c; }
p { max-width: 1040px; line-height: 1.4; }
div.figures { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
figure { margin: 0; }
figure img { display: block; }
figcaption { max-width: 520px; margin-top: 4px; color: #46515c; font-size: 12.5px; line-height: 1.35; }
table { border-collapse: collapse; background: #f6f7f8; }
th, td { text-align: left; padding: 3px 12px 3px 8px; vertical-align: top; }
th[colspan] { background: #d5dbe1; padding-top: 5px; }
td:first-child { color: #46515c; white-space: nowrap; }
)";

// The alt text sits inside double quotes, which is why quotes must be escaped too. Base64 digits
// hold no quotes or angle brackets, so the picture goes in unescaped.
void append_figure(std::string& page, const PageFigure& f) {
  page += "<figure><img width=\"" + std::to_string(f.figure.width) + "\" height=\"" +
          std::to_string(f.figure.height) + "\" alt=\"" + escape_html(f.alt) +
          "\" src=\"data:image/png;base64," + base64(f.figure.png) + "\">";
  if (!f.caption.empty()) page += "<figcaption>" + escape_html(f.caption) + "</figcaption>";
  page += "</figure>\n";
}

// A group without rows still gets its heading, which spans both columns.
void append_table(std::string& page, const std::vector<TableGroup>& groups) {
  page += "<table>\n";
  for (const auto& g : groups) {
    page += "<tr><th colspan=\"2\">" + escape_html(g.heading) + "</th></tr>\n";
    for (const auto& r : g.rows)
      page +=
          "<tr><td>" + escape_html(r.name) + "</td><td>" + escape_html(r.value) + "</td></tr>\n";
  }
  page += "</table>\n";
}

}  // namespace

// Packs three bytes into 24 bits and cuts these into four 6-bit digits: "Man" becomes "TWFu".
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three before multiplying: 4 bytes give (4 + 2) / 3 * 4 = 8
  // characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as an addition because size() is unsigned, and size() - 2 would wrap round for fewer
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0x89 would be widened with leading
    // ones and spoil the digits before it.
    const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 |
                       unsigned(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
    out += kDigits[v >> 18 & 63], out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63], out += kDigits[v & 63];
  }
  // One or two bytes are left over. Missing bits count as zero and "=" fills the group to four
  // characters: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 |
                       (two ? unsigned(std::uint8_t(bytes[i + 1])) << 8 : 0u);
    out += kDigits[v >> 18 & 63], out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// A single pass over the input, so the ampersands it writes are not escaped again; calling it on
// escaped text would escape them twice. Bytes of multi-byte UTF-8 characters match no case and
// pass through unchanged.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The page declares UTF-8, so all text passed in must be in that encoding.
std::string html_page(const std::string& title, const std::string& subtitle,
                      const std::vector<PageSection>& sections) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      escape_html(title) + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n";
  page += "<h1>" + escape_html(title) + "</h1>\n";
  if (!subtitle.empty()) page += "<p class=\"subtitle\">" + escape_html(subtitle) + "</p>\n";
  // Within a section the order is heading, paragraph, figures, table; an empty part leaves no
  // element behind.
  for (const auto& s : sections) {
    page += "<h2>" + escape_html(s.heading) + "</h2>\n";
    if (!s.text.empty()) page += "<p>" + escape_html(s.text) + "</p>\n";
    if (!s.figures.empty()) {
      page += "<div class=\"figures\">\n";
      for (const auto& f : s.figures) append_figure(page, f);
      page += "</div>\n";
    }
    if (!s.table.empty()) append_table(page, s.table);
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace orvanta::report
