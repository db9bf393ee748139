// A table whose first line names its columns: which column each role of a reader takes, by the
// name the user chose or by one of the role's usual names, and the fields of its rows. Names
// are compared without case, quotes or a unit suffix ("Elevation (m)" is "elevation"); rows are
// split at commas when the header holds one, otherwise at blanks and tabs.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"

namespace orvanta::io {

struct ColumnRole {
  std::string role;                     // how messages name it: "x", "elevation"
  std::vector<std::string_view> usual;  // names it takes without being told
  std::string chosen;                   // the name the user gave; empty: the usual ones
  bool required = true;
};

class TableHeader {
 public:
  // Throws Failure at the reader's line when a chosen name is not in the header, or no column
  // has a usual name of a required role.
  TableHeader(std::string_view line, const LineReader& reader, std::span<const ColumnRole> roles);

  // The column of roles[role], if the header has one.
  std::optional<std::size_t> column(std::size_t role) const { return column_[role]; }
  // A row's fields; throws Failure when there are not as many as the header names.
  std::vector<std::string_view> fields(std::string_view line, const LineReader& reader) const;
  // The number in roles[role]'s column of a row; throws Failure naming the column for an empty
  // field or one that is not a finite number.
  double number(const std::vector<std::string_view>& fields, std::size_t role,
                const LineReader& reader) const;

 private:
  char delimiter_ = 0;  // 0: blanks and tabs
  std::vector<std::string> names_;
  std::vector<std::optional<std::size_t>> column_;
};

}  // namespace orvanta::io
