/*
 * Keeps a queue of event times per sender, oldest first: full() drops expired times for all
 * senders before it counts, add() records one, and freeAt() works from the oldest.
 */
#include "irc/sender_window.h"

#include <iterator>

namespace irc {

bool SenderWindow::full(const std::string& sender, std::int64_t now) {
  for (auto entry = events_.begin(); entry != events_.end();) {
    // An event exactly windowMs_ old has already left the window, which matches the time freeAt()
    // gives.
    auto& times = entry->second;
    while (!times.empty() && now - times.front() >= windowMs_) times.pop_front();
    entry = times.empty() ? events_.erase(entry) : std::next(entry);
  }
  const auto found = events_.find(sender);
  return found != events_.end() && static_cast<int>(found->second.size()) >= limit_;
}

void SenderWindow::add(const std::string& sender, std::int64_t now) {
  auto& times = events_[sender];
  times.push_back(now);
  // With a limit of 3, a fourth event pushes out the first.
  if (static_cast<int>(times.size()) > limit_) times.pop_front();
}

std::int64_t SenderWindow::freeAt(const std::string& sender) const {
  const auto found = events_.find(sender);
  if (found == events_.end() || found->second.empty()) return 0;
  return found->second.front() + windowMs_;
}

}  // namespace irc
