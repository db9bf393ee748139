// Result files that replace their earlier versions as one set. The run that holds the results
// folder (ResultsFolder) writes every file into a staging folder of its own there; the commit
// moves the earlier files aside into it and the new ones into place, and puts the earlier ones
// back if any move fails. A journal in the staging folder (the set's folder and names) marks a
// commit under way from before the first move until after the last, so that the next holder of
// the folder undoes the moves of a run killed in the middle: the folder never holds files of two
// runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/results_folder.h"

namespace orvanta::common {

struct ReplaceFailure {
  std::filesystem::path path;  // the result file that could not be replaced
  std::error_code error;
};

class FileSet {
 public:
  // The files `names` of the held folder, or of its sub-folder `within` (a plain name; made by
  // the commit when missing). Makes this set's staging folder, under a new name.
  FileSet(const ResultsFolder& held, std::vector<std::string> names, std::string within = "");
  // Removes the staging folder with whatever it still holds.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // False when the folder is not held or the staging folder could not be made.
  bool ready() const { return ready_; }
  const std::filesystem::path& staging() const { return staging_; }
  // Where the result `name` is written before the commit.
  std::filesystem::path staged(const std::string& name) const { return staging_ / name; }
  // Where the set lies.
  const std::filesystem::path& folder() const { return folder_; }

  // Moves every named file over its earlier version. An earlier version that is not a regular
  // file (a folder, a device) is never replaced. On failure the folder holds the earlier set
  // again and the file that failed is returned.
  std::optional<ReplaceFailure> commit();

  // After the commit: moves `name` of the held folder (a file or a folder of results that the
  // committed set outdates) into the staging folder, to be removed with it. One rename, so the
  // folder never holds part of it.
  std::error_code discard(const std::string& name);

 private:
  std::filesystem::path held_, folder_, staging_;
  std::string within_;
  std::vector<std::string> names_;
  bool ready_ = false;
};

// Whether a set could be staged in `folder`: makes a staging folder there and removes it, so
// that no file that exists, nor a link planted under a known name, is ever opened.
std::error_code try_staging(const std::filesystem::path& folder);

// What ResultsFolder does once it holds `folder`: undoes the commits under way in every staging
// folder there and removes them. Only the holder may call it, since it takes every staging
// folder for one of an ended run.
void recover_staging_folders(const std::filesystem::path& folder);

}  // namespace orvanta::common
