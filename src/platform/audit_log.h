// An append-only record of what the program did on someone else's behalf: one line per entry,
// stamped with the local time, in a file of mode 0600. A file that an entry would grow past
// kRotateBytes is first moved to PATH.1, replacing the one there, so at most two files are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace platform {

class AuditLog {
 public:
  static constexpr std::int64_t kRotateBytes = 1024 * 1024;

  explicit AuditLog(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  std::string rotatedPath() const { return path_ + ".1"; }

  // Appends "STAMP SUBJECT ENTRY" and a line feed (without a subject "STAMP ENTRY"), control
  // bytes escaped, creating the file when it is missing. A symbolic link or anything but a
  // regular file at the path is refused, never followed. Returns the words for the step that
  // failed, or nothing.
  std::optional<std::string> append(std::string_view entry);

  // The stamp in front of each entry; replaceable in tests.
  std::function<std::string()> TimeStamp = localTimeStamp;
  // What the entries are about, after the stamp: the program names the game server, which
  // the settings may change during the run. Nothing is written for an empty one.
  std::function<std::string()> Subject;

 private:
  std::string path_;
};

}  // namespace platform
