#include "invert/toml_config.h"

#include <toml++/toml.h>

#include <sstream>

#include "io/number.h"

namespace orvanta::invert {
namespace {

std::string scalar_text(const toml::node& node, const std::string& key) {
  if (auto s = node.as_string()) return s->get();
  if (auto i = node.as_integer()) return std::to_string(i->get());
  if (auto f = node.as_floating_point()) return io::shortest_text(f->get());
  if (auto b = node.as_boolean()) return b->get() ? "true" : "false";
  throw CLI::ConversionError(key + ": expected a string, a number, a boolean or an array");
}

}  // namespace

std::vector<CLI::ConfigItem> TomlConfig::from_config(std::istream& in) const {
  toml::table table;
  try {
    table = toml::parse(in);
  } catch (const toml::parse_error& e) {
    std::ostringstream what;
    what << "line " << e.source().begin.line << ": " << e.description();
    throw CLI::ConversionError(what.str());
  }
  std::vector<CLI::ConfigItem> parsed;
  for (const auto& [key, node] : table) {
    CLI::ConfigItem item;
    item.name = std::string(key.str());
    if (const auto* array = node.as_array()) {
      std::string joined;
      for (const auto& element : *array) {
        if (!joined.empty()) joined.push_back(',');
        joined.append(scalar_text(element, item.name));
      }
      item.inputs = {joined};
    } else {
      item.inputs = {scalar_text(node, item.name)};
    }
    parsed.push_back(std::move(item));
  }
  return parsed;
}

}  // namespace orvanta::invert
