// Whole-file reads and private whole-file writes for the settings and key files.
// A write replaces the file through a temporary file and an atomic rename, so a failed write
// leaves the old file whole; the new file has mode 0600 whatever the umask.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileRead {
  enum class Status { read, missing, failed };
  Status status = Status::missing;
  std::string bytes;   // the content when read
  std::string reason;  // the system's words when failed
};

FileRead readWholeFile(const std::string& path);

// Creates missing parent directories (mode 0700). Returns the system's words for the first
// step that failed, or nothing when the file was replaced.
// Creates the missing folders above path, mode 0700. One that cannot be made is left for the
// file's own open to report.
void makeParentDirectories(const std::string& path);

std::optional<std::string> writePrivateFile(const std::string& path, std::string_view bytes);

// Removes the temporary files that writes of path cut short by a kill left beside it: regular
// files named as writePrivateFile names them (PATH.tmp- and six letters or digits), nothing else.
void removeLeftoverTemporaries(const std::string& path);

}  // namespace platform
