// A TOML parameter file read with toml++ as the command line's configuration: every key is a
// long flag without its dashes, every value a string, a number, a boolean or an array (joined
// by commas, as the list flags take them).
#pragma once

#include <CLI/CLI.hpp>

namespace orvanta::invert {

class TomlConfig : public CLI::Config {
 public:
  std::vector<CLI::ConfigItem> from_config(std::istream& in) const override;
  // The effective parameters are written from the typed options (config_text), not from here.
  std::string to_config(const CLI::App*, bool, bool, std::string) const override { return {}; }
};

}  // namespace orvanta::invert
