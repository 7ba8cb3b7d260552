// The console stream as the program received it, after telnet, written to a file as it
// arrives: what --replay reads. The stream may hold what the console echoes of our commands
// (a server password set by one, say), so the file is private to the user, mode 0600.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app {

class ConsoleRecording {
 public:
  // A recording into path, emptied first; or the system's words for why it cannot be made.
  static std::variant<ConsoleRecording, std::string> open(const std::string& path);

  ConsoleRecording(ConsoleRecording&& other) noexcept;
  ConsoleRecording& operator=(ConsoleRecording&& other) noexcept;
  ConsoleRecording(const ConsoleRecording&) = delete;
  ConsoleRecording& operator=(const ConsoleRecording&) = delete;
  ~ConsoleRecording();

  const std::string& path() const { return path_; }
  // Writes the bytes whole; the system's words when it could not.
  std::optional<std::string> write(std::string_view bytes);

 private:
  ConsoleRecording(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

}  // namespace app
