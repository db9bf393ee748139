#include "io/table_header.h"

#include <algorithm>
#include <cctype>

#include "io/failure.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

// The name as compared: trimmed, unquoted, cut before "(" or "[", in lower case.
std::string bare_name(std::string_view name) {
  name = trim_blanks(name);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  name = trim_blanks(name.substr(0, std::min(name.find('('), name.find('['))));
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

template <typename Names>
std::string listed(const Names& names) {
  std::string out;
  for (const auto& name : names) out.append(out.empty() ? "" : ", ").append(name);
  return out;
}

std::vector<std::string_view> split_row(std::string_view line, char delimiter) {
  if (delimiter == 0) return split_fields(line);
  auto fields = split_delimited(line, delimiter);
  // A trailing comma, as some spreadsheets write, ends the row rather than adding an empty cell.
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

}  // namespace

TableHeader::TableHeader(std::string_view line, const LineReader& reader,
                         std::span<const ColumnRole> roles) {
  delimiter_ = line.find(',') != std::string_view::npos ? ',' : 0;
  for (auto name : split_row(line, delimiter_)) names_.emplace_back(name);
  const auto find = [&](std::string_view wanted) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (bare_name(names_[i]) == wanted) return i;
    return std::nullopt;
  };
  for (const ColumnRole& role : roles) {
    std::optional<std::size_t> found;
    if (!role.chosen.empty()) {
      found = find(bare_name(role.chosen));
      if (!found)
        throw Failure(reader.path(), reader.line_number(),
                      "no column named \"" + role.chosen + "\" for " + role.role +
                          "; the header names: " + listed(names_));
    }
    for (auto usual : role.usual)
      if (!found && role.chosen.empty()) found = find(usual);
    if (!found && role.required)
      throw Failure(reader.path(), reader.line_number(),
                    "no column for " + role.role + " (usual names: " + listed(role.usual) +
                        "); the header names: " + listed(names_) + "; choose one with " +
                        role.role + "=NAME");
    column_.push_back(found);
  }
}

std::vector<std::string_view> TableHeader::fields(std::string_view line,
                                                  const LineReader& reader) const {
  auto out = split_row(line, delimiter_);
  if (out.size() != names_.size())
    throw Failure(reader.path(), reader.line_number(),
                  std::to_string(out.size()) + " fields where the header names " +
                      std::to_string(names_.size()));
  return out;
}

double TableHeader::number(const std::vector<std::string_view>& fields, std::size_t role,
                           const LineReader& reader) const {
  const std::size_t i = column_[role].value();
  const std::string name = "column \"" + names_[i] + "\"";
  if (fields[i].empty()) throw Failure(reader.path(), reader.line_number(), name + " is empty");
  return parse_field(fields[i], reader.path(), reader.line_number(), name);
}

}  // namespace orvanta::io
