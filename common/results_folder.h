// A folder that holds result sets (FileSet), written by one run at a time. A run holds the
// folder by an advisory lock (flock) on the file ".orvanta-lock" inside it, from before it
// touches anything there until it ends; the kernel drops the lock when the run ends in any way,
// also by kill -9. Every writer of sets holds the folder while its staging folder exists, so
// whatever the holder finds of other runs (staging folders, a commit under way) was left by
// runs that ended, in whatever process namespace or on whatever machine they ran.
#pragma once

#include <filesystem>
#include <system_error>

namespace orvanta::common {

class ResultsFolder {
 public:
  // Takes the lock of `folder` (an existing folder) without waiting, creating its lock file
  // the first time, and then undoes the commits of ended runs and removes their staging
  // folders (recover_staging_folders).
  explicit ResultsFolder(std::filesystem::path folder);
  // Releases the lock; the lock file stays, since a lock file removed while another run opens
  // it would let two runs hold two different files.
  ~ResultsFolder();
  ResultsFolder(const ResultsFolder&) = delete;
  ResultsFolder& operator=(const ResultsFolder&) = delete;

  bool held() const { return lock_ >= 0; }
  // Whether another run holds the folder; otherwise error() says why its lock file could not
  // be opened.
  bool busy() const { return error_ == std::errc::resource_unavailable_try_again; }
  std::error_code error() const { return error_; }
  const std::filesystem::path& path() const { return folder_; }
  std::filesystem::path lock_file() const;

 private:
  std::filesystem::path folder_;
  int lock_ = -1;
  std::error_code error_;
};

}  // namespace orvanta::common
