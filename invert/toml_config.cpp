#include "invert/toml_config.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>

#include "io/number.h"

namespace orvanta::invert {
namespace {

std::string at_line(const toml::node& node) {
  return "line " + std::to_string(node.source().begin.line) + ": ";
}

std::string scalar_text(const toml::node& node, const std::string& key) {
  if (auto s = node.as_string()) return s->get();
  if (auto i = node.as_integer()) return std::to_string(i->get());
  if (auto f = node.as_floating_point()) return io::shortest_text(f->get());
  if (auto b = node.as_boolean()) return b->get() ? "true" : "false";
  throw TomlConfigError(at_line(node) + key +
                        ": expected a string, a number, a boolean or an array of them, not a " +
                        (node.is_table()   ? "table"
                         : node.is_array() ? "nested array"
                                           : "date or time"));
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out.append(out.empty() ? "" : ", ").append(name);
  return out;
}

}  // namespace

std::vector<CLI::ConfigItem> TomlConfig::from_config(std::istream& in) const {
  std::string text(kMaxConfigBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  if (in.bad()) throw TomlConfigError("cannot be read");
  text.resize(std::size_t(in.gcount()));
  if (text.size() > kMaxConfigBytes)
    throw TomlConfigError("holds more than " + std::to_string(kMaxConfigBytes) +
                          " bytes; a parameter file of every option takes under a kilobyte");

  toml::table table;
  try {
    table = toml::parse(text);
  } catch (const toml::parse_error& e) {
    std::ostringstream what;
    what << "line " << e.source().begin.line << ": " << e.description();
    throw TomlConfigError(what.str());
  }
  std::vector<CLI::ConfigItem> parsed;
  for (const auto& [key, node] : table) {
    CLI::ConfigItem item;
    item.name = std::string(key.str());
    if (std::find(keys_.begin(), keys_.end(), item.name) == keys_.end())
      throw TomlConfigError(
          at_line(node) + "unknown key \"" + item.name +
          "\"; the keys are the long options without their dashes: " + joined(keys_));
    if (const auto* array = node.as_array()) {
      std::string list;
      for (const auto& element : *array) {
        if (!list.empty()) list.push_back(',');
        list.append(scalar_text(element, item.name));
      }
      item.inputs = {list};
    } else {
      item.inputs = {scalar_text(node, item.name)};
    }
    parsed.push_back(std::move(item));
  }
  return parsed;
}

}  // namespace orvanta::invert
