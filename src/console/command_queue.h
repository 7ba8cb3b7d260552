// Everything the program tells the game server: one script command per line, either at once
// or through a queue that lets one command go every 500 ms.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/link.h"

namespace console {

class CommandQueue {
 public:
  static constexpr int kPaceMs = 500;

  CommandQueue(platform::Link& console, platform::Clock& clock);

  // At once, ended by one LF; nothing when the console is not connected. True when written.
  bool SendRconCmd(std::string_view text);
  // Whether SendRconCmd would write now.
  bool connected() const { return console_.isConnected(); }
  // Goes 500 ms after the command before it (or after now, when none waits).
  void QueueRconCmd(std::string text);
  // The session ended: commands waiting for it never reach the next one.
  void clear();

  std::size_t waiting() const { return RconQueue.size(); }

 private:
  void RconTimerTimer();

  platform::Link& console_;
  std::deque<std::string> RconQueue;  // grows as needed: no command is lost to a limit
  std::unique_ptr<platform::Timer> RconTimer;
};

}  // namespace console
