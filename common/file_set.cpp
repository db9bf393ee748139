#include "common/file_set.h"

#include <cstdlib>
#include <fstream>
#include <span>

#include "common/pending_file.h"

namespace orvanta::common {
namespace {

namespace fs = std::filesystem;

const std::string kStagingPrefix = ".orvanta-staging-";
// Present from before the first move of a commit until after its last: a staging folder left
// with it holds earlier results that must go back.
const std::string kJournal = "commit-under-way";
const std::string kEarlier = ".earlier";

// Each name is in one of three states, every move being one atomic rename: not moved (the new
// file still staged), moved aside (the earlier file in the staging folder), or placed (the new
// file in the folder, its staged copy gone). Undoing puts every earlier file back over whatever
// holds its name, and removes a placed file that had no earlier version.
void undo_moves(const fs::path& folder, const fs::path& staging,
                std::span<const std::string> names) {
  std::error_code ignored;
  for (const auto& name : names) {
    if (fs::exists(staging / (name + kEarlier), ignored))
      fs::rename(staging / (name + kEarlier), folder / name, ignored);
    else if (!fs::exists(staging / name, ignored))
      fs::remove(folder / name, ignored);
  }
}

bool replaceable(const fs::path& target) {
  std::error_code ec;
  const auto type = fs::status(target, ec).type();
  return type == fs::file_type::not_found || type == fs::file_type::regular;
}

}  // namespace

void recover_abandoned_runs(const fs::path& folder, const std::vector<std::string>& names) {
  for (const auto& name : names) remove_abandoned_temporaries(folder / name);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kStagingPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kStagingPrefix.size(), nullptr, 10);
    if (!process_ended(pid)) continue;
    std::error_code ignored;
    if (fs::exists(entry.path() / kJournal, ignored)) undo_moves(folder, entry.path(), names);
    fs::remove_all(entry.path(), ignored);
  }
}

FileSet::FileSet(fs::path folder, std::vector<std::string> names)
    : folder_(std::move(folder)),
      staging_(folder_ / (kStagingPrefix + std::to_string(current_process()))),
      names_(std::move(names)) {
  recover_abandoned_runs(folder_, names_);
  std::error_code ec;
  fs::remove_all(staging_, ec);
  ready_ = fs::create_directory(staging_, ec);
}

FileSet::~FileSet() {
  std::error_code ignored;
  if (ready_) fs::remove_all(staging_, ignored);
}

std::optional<ReplaceFailure> FileSet::commit() {
  std::error_code ec;
  for (const auto& name : names_) {
    if (!fs::is_regular_file(staging_ / name, ec))
      return ReplaceFailure{folder_ / name,
                            std::make_error_code(std::errc::no_such_file_or_directory)};
    if (!replaceable(folder_ / name))
      return ReplaceFailure{folder_ / name, std::make_error_code(std::errc::file_exists)};
  }
  if (!std::ofstream(staging_ / kJournal))
    return ReplaceFailure{staging_ / kJournal, std::make_error_code(std::errc::io_error)};
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const fs::path target = folder_ / names_[i];
    if (fs::exists(target, ec)) fs::rename(target, staging_ / (names_[i] + kEarlier), ec);
    if (!ec) fs::rename(staging_ / names_[i], target, ec);
    if (ec) {
      undo_moves(folder_, staging_, std::span(names_).first(i + 1));
      std::error_code ignored;
      fs::remove(staging_ / kJournal, ignored);
      return ReplaceFailure{target, ec};
    }
  }
  fs::remove(staging_ / kJournal, ec);
  return std::nullopt;
}

}  // namespace orvanta::common
