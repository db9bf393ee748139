#include "common/file_set.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>

#include "common/pending_file.h"

namespace orvanta::common {
namespace {

namespace fs = std::filesystem;

const std::string kStagingPrefix = ".orvanta-staging-";
// The set's folder ("." for the held folder itself) and its names, one a line. Present from
// before the first move of a commit until after its last: a staging folder left with it holds
// earlier results that must go back.
const std::string kJournal = "commit-under-way";
const std::string kHere = ".";
const std::string kEarlier = ".earlier";
const std::string kDiscarded = ".discarded";

struct Journal {
  std::string within;  // empty for the held folder itself
  std::vector<std::string> names;
};

// One entry of its folder: a journal can lead no move out of the results folder.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

bool real_folder(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() == fs::file_type::directory;
}

// Earlier versions wrote an empty journal into a staging folder of the held folder itself; the
// names they moved aside are those of the earlier files there.
Journal names_moved_aside(const fs::path& staging) {
  Journal journal;
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > kEarlier.size() && name.ends_with(kEarlier))
      journal.names.push_back(name.substr(0, name.size() - kEarlier.size()));
  }
  return journal;
}

// None when the journal is not one this program wrote.
std::optional<Journal> read_journal(const fs::path& staging) {
  std::ifstream in(staging / kJournal);
  std::string line;
  if (!std::getline(in, line)) return names_moved_aside(staging);
  Journal journal;
  if (line != kHere) journal.within = line;
  if (!journal.within.empty() && !plain_name(journal.within)) return std::nullopt;
  while (std::getline(in, line)) {
    if (!plain_name(line)) return std::nullopt;
    journal.names.push_back(line);
  }
  return journal;
}

// Each name is in one of three states, every step being one atomic rename: not moved (the new
// file staged, any earlier file in place), moved aside (the earlier file in the staging folder,
// the new one still staged), or placed (the new file in place, its staged copy gone). Undoing
// takes a placed file back into the staging folder before it puts the earlier file back, so
// that each step ends in one of these states again: an undo killed half-way is completed by
// the next.
void undo_commit(const fs::path& held, const fs::path& staging, const Journal& journal) {
  const fs::path folder = journal.within.empty() ? held : held / journal.within;
  std::error_code ignored;
  for (const auto& name : journal.names) {
    if (!present(staging / name)) fs::rename(folder / name, staging / name, ignored);
    if (present(staging / (name + kEarlier)))
      fs::rename(staging / (name + kEarlier), folder / name, ignored);
  }
  // The sub-folder that the commit made (an emptied one cannot hold results either).
  if (!journal.within.empty() && real_folder(folder)) fs::remove(folder, ignored);
  fs::remove(staging / kJournal, ignored);
}

bool replaceable(const fs::path& target) {
  std::error_code ec;
  const auto type = fs::status(target, ec).type();
  return type == fs::file_type::not_found || type == fs::file_type::regular;
}

}  // namespace

std::error_code try_staging(const fs::path& folder) {
  std::string pattern = (folder / (kStagingPrefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {errno, std::generic_category()};
  std::error_code ignored;
  fs::remove(pattern, ignored);
  return {};
}

void recover_staging_folders(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path staging = it->path();
    if (!staging.filename().string().starts_with(kStagingPrefix) || !real_folder(staging)) continue;
    if (present(staging / kJournal)) {
      const auto journal = read_journal(staging);
      // Not this program's: nothing in it is touched.
      if (!journal) continue;
      undo_commit(folder, staging, *journal);
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  }
}

FileSet::FileSet(const ResultsFolder& held, std::vector<std::string> names, std::string within)
    : held_(held.path()),
      folder_(within.empty() ? held_ : held_ / within),
      staging_(held_ / (kStagingPrefix + "XXXXXX")),
      within_(std::move(within)),
      names_(std::move(names)) {
  if (!held.held()) return;
  std::string pattern = staging_.string();
  if (::mkdtemp(pattern.data()) == nullptr) return;
  staging_ = pattern;
  ready_ = true;
}

FileSet::~FileSet() {
  std::error_code ignored;
  if (ready_) fs::remove_all(staging_, ignored);
}

std::optional<ReplaceFailure> FileSet::commit() {
  std::error_code ec;
  if (!ready_) return ReplaceFailure{staging_, std::make_error_code(std::errc::io_error)};
  if (!within_.empty() && present(folder_) && !real_folder(folder_))
    return ReplaceFailure{folder_, std::make_error_code(std::errc::not_a_directory)};
  for (const auto& name : names_) {
    if (!fs::is_regular_file(staging_ / name, ec))
      return ReplaceFailure{folder_ / name,
                            std::make_error_code(std::errc::no_such_file_or_directory)};
    if (!replaceable(folder_ / name))
      return ReplaceFailure{folder_ / name, std::make_error_code(std::errc::file_exists)};
  }

  const Journal journal{within_, names_};
  PendingFile journal_file(staging_ / kJournal);
  journal_file.stream() << (within_.empty() ? kHere : within_) << '\n';
  for (const auto& name : names_) journal_file.stream() << name << '\n';
  if (!journal_file.written() || !journal_file.commit())
    return ReplaceFailure{staging_ / kJournal, std::make_error_code(std::errc::io_error)};

  if (!within_.empty() && !present(folder_)) {
    fs::create_directory(folder_, ec);
    if (ec) {
      undo_commit(held_, staging_, journal);
      return ReplaceFailure{folder_, ec};
    }
  }
  for (const auto& name : names_) {
    if (present(folder_ / name)) fs::rename(folder_ / name, staging_ / (name + kEarlier), ec);
    if (!ec) fs::rename(staging_ / name, folder_ / name, ec);
    if (ec) {
      undo_commit(held_, staging_, journal);
      return ReplaceFailure{folder_ / name, ec};
    }
  }
  // Until the journal is gone, the next holder would take the commit back.
  fs::remove(staging_ / kJournal, ec);
  if (ec) {
    undo_commit(held_, staging_, journal);
    return ReplaceFailure{staging_ / kJournal, ec};
  }
  return std::nullopt;
}

std::error_code FileSet::discard(const std::string& name) {
  std::error_code ec;
  if (present(held_ / name)) fs::rename(held_ / name, staging_ / (name + kDiscarded), ec);
  return ec;
}

}  // namespace orvanta::common
