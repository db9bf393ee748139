#include "io/counted_lines.h"

#include <cmath>

#include "io/failure.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

// Far beyond any file within the reader's size limit, and exact in a double and a long.
constexpr double kMostLines = 1e12;

}  // namespace

CountedLines::CountedLines(const std::filesystem::path& path, std::string items)
    : reader_(path), items_(std::move(items)) {
  std::vector<std::string_view> fields;
  if (!next_fields(fields)) throw Failure(path, 0, "holds no " + items_);
  const long line = reader_.line_number();
  if (fields.size() != 1)
    throw Failure(path, line,
                  "the first line must hold the number of " + items_ + " alone, not " +
                      quoted_excerpt(line_));
  const double count = parse_field(fields[0], path, line, "the count line");
  // Checked before the conversion, which is undefined beyond the range of long.
  if (count < 0 || count > kMostLines || count != std::floor(count))
    throw Failure(path, line,
                  "the count line holds " + quoted_excerpt(fields[0]) + " where the number of " +
                      items_ + " belongs");
  if (count == 0) throw Failure(path, line, "holds no " + items_);
  count_ = static_cast<long>(count);
}

bool CountedLines::next(std::vector<std::string_view>& fields) {
  if (!next_fields(fields)) {
    if (read_ < count_)
      throw Failure(reader_.path(), 0,
                    "ends after " + std::to_string(read_) + " of the " + std::to_string(count_) +
                        " " + items_ + " of its count line");
    return false;
  }
  if (read_ == count_)
    throw Failure(reader_.path(), reader_.line_number(),
                  "more " + items_ + " than the " + std::to_string(count_) + " of the count line");
  ++read_;
  return true;
}

bool CountedLines::next_fields(std::vector<std::string_view>& fields) {
  while (reader_.next(line_)) {
    fields = split_fields(std::string_view(line_).substr(0, line_.find('!')));
    if (!fields.empty()) return true;
  }
  return false;
}

}  // namespace orvanta::io
