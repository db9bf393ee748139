// What a drop on the main window carries, read without the toolkit: "file://" addresses or plain
// paths, one a line with CR LF between them, as file managers and desktops send them.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::gui {

struct DroppedFile {
  std::string path;
  std::string problem;  // why nothing can be opened, a log line in the program's Spanish
};

// The first file of a drop: a plain path as it is, an address's path with its %XX escapes
// decoded. Addresses of another kind, broken escapes and drops without a line are problems.
DroppedFile first_dropped_file(std::string_view text);

}  // namespace orvanta::gui
