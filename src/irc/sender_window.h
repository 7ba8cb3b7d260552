// How often each sender has done something lately, for limits per sender: CTCP answers, chat
// command answers, wrong passwords.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace irc {

// Recent events of one kind, per sender: at most `limit` of them are kept for `windowMs`.
class SenderWindow {
 public:
  SenderWindow(int limit, std::int64_t windowMs) : limit_(limit), windowMs_(windowMs) {}

  // Whether the sender has had `limit` events within the window before now. Forgets every
  // sender's events that have left the window.
  bool full(const std::string& sender, std::int64_t now);
  void add(const std::string& sender, std::int64_t now);
  // When the sender's oldest kept event leaves the window.
  std::int64_t freeAt(const std::string& sender) const;
  void clear() { events_.clear(); }

 private:
  int limit_;
  std::int64_t windowMs_;
  std::map<std::string, std::deque<std::int64_t>> events_;
};

}  // namespace irc
