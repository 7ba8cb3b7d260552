/*
 * Paces queued commands with one timer that runs while any wait; SendRconCmd bypasses the queue.
 * Three commands queued together on an idle queue go after about 500, 1000 and 1500 ms.
 */
#include "console/command_queue.h"

namespace console {

CommandQueue::CommandQueue(platform::Link& console, platform::Clock& clock)
    : console_(console), RconTimer(clock.createTimer()) {
  RconTimer->setInterval(kPaceMs);
  RconTimer->setTickHandler([this] { RconTimerTimer(); });
}

bool CommandQueue::SendRconCmd(std::string_view text) {
  if (!console_.isConnected()) return false;
  std::string line(text);
  line += '\n';
  console_.send(line);
  return true;
}

void CommandQueue::QueueRconCmd(std::string text) {
  RconQueue.push_back(std::move(text));
  if (!RconTimer->isRunning()) {
    RconTimer->setInterval(kPaceMs);
    RconTimer->start();
  }
}

void CommandQueue::clear() {
  RconQueue.clear();
  RconTimer->stop();
}

void CommandQueue::RconTimerTimer() {
  RconTimer->stop();
  if (RconQueue.empty()) return;
  const std::string next = std::move(RconQueue.front());
  RconQueue.pop_front();
  // Started before the send, so a clear() set off by sending still stops it. A command whose turn
  // comes while disconnected is dropped.
  if (!RconQueue.empty()) RconTimer->start();
  SendRconCmd(next);
}

}  // namespace console
