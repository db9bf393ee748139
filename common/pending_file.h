// A result file written next to its final name and moved over it only once complete, so that a
// failed or interrupted write never leaves a half file in place of the previous one. A target
// that exists and is not a regular file (a device, a folder) is never replaced: the stream
// starts failed.
#pragma once

#include <filesystem>
#include <fstream>

namespace orvanta::common {

class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path target);
  // Removes the temporary file unless commit succeeded.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  std::ofstream& stream() { return out_; }
  // Closes the temporary file; false when it could not be created or written completely.
  bool written();
  // Renames the temporary file over the target; false leaves the target as it was.
  bool commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_, temporary_;
  std::ofstream out_;
};

}  // namespace orvanta::common
