// Result files that replace their earlier versions as one set. A run writes every file into a
// staging folder of its own inside the results folder; the commit moves the earlier files
// aside into it and the new ones into place, and puts the earlier ones back if any move fails.
// A journal file in the staging folder marks a commit under way, so that the next run can undo
// the moves of a run killed in the middle: the folder never holds files of two runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta::common {

struct ReplaceFailure {
  std::filesystem::path path;  // the result file that could not be replaced
  std::error_code error;
};

// Undoes and removes what runs killed while writing the named results into `folder` left there:
// their staging folders (with the moves of a commit under way), and PendingFile's temporary
// files beside the results.
void recover_abandoned_runs(const std::filesystem::path& folder,
                            const std::vector<std::string>& names);

class FileSet {
 public:
  // Recovers what killed runs left (recover_abandoned_runs), then makes this run's staging
  // folder.
  FileSet(std::filesystem::path folder, std::vector<std::string> names);
  // Removes the staging folder with whatever it still holds.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // False when the staging folder could not be made.
  bool ready() const { return ready_; }
  const std::filesystem::path& staging() const { return staging_; }
  // Where the result `name` is written before the commit.
  std::filesystem::path staged(const std::string& name) const { return staging_ / name; }

  // Moves every named file over its earlier version. An earlier version that is not a regular
  // file (a folder, a device) is never replaced. On failure the folder holds the earlier set
  // again and the file that failed is returned.
  std::optional<ReplaceFailure> commit();

 private:
  std::filesystem::path folder_, staging_;
  std::vector<std::string> names_;
  bool ready_ = false;
};

}  // namespace orvanta::common
