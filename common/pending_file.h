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

// The number of this process, which names its temporary files and staging folders.
long current_process();
// Whether no process of that number runs any more (one that belongs to another user still runs).
bool process_ended(long pid);

// Removes the temporary files of `target` that runs killed while writing it left beside it:
// those of PendingFile's naming whose process has ended.
void remove_abandoned_temporaries(const std::filesystem::path& target);

}  // namespace orvanta::common
