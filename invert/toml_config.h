// A TOML parameter file read with toml++ as the command line's configuration: every key is a
// long flag without its dashes, every value a string, a number, a boolean or an array (joined
// by commas, as the list flags take them).
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::invert {

// A parameter file of more than this is no parameter file (a written one takes some 500 bytes):
// refused before it is parsed, so that a large file or an endless device takes no memory.
inline constexpr std::size_t kMaxConfigBytes = std::size_t(1) << 20;

// What is wrong with the parameter file itself, in TOML's terms (the line, the key); the
// command line names the file.
class TomlConfigError : public CLI::ConversionError {
 public:
  using CLI::ConversionError::ConversionError;
};

class TomlConfig : public CLI::Config {
 public:
  // `keys`: the long flags a file may set, without their dashes.
  explicit TomlConfig(std::vector<std::string> keys) : keys_(std::move(keys)) {}

  // Throws TomlConfigError for a file too large or unreadable, a TOML syntax error, an unknown
  // key or a value of a kind no flag takes.
  std::vector<CLI::ConfigItem> from_config(std::istream& in) const override;
  // The effective parameters are written from the typed options (config_text), not from here.
  std::string to_config(const CLI::App*, bool, bool, std::string) const override { return {}; }

 private:
  std::vector<std::string> keys_;
};

}  // namespace orvanta::invert
