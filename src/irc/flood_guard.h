// Paces the client's outgoing lines so that the server does not throw it off for flooding: a
// burst goes at once, then one line per interval, in order. What a line says is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace irc {

class FloodGuard {
 public:
  static constexpr int kBurst = 5;
  static constexpr int kIntervalMs = 2000;
  static constexpr std::int64_t kMaxWaitMs = 120000;

  FloodGuard(platform::Clock& clock, std::function<void(const std::string& line)> write);
  FloodGuard(const FloodGuard&) = delete;
  FloodGuard& operator=(const FloodGuard&) = delete;

  // Some lines waited more than kMaxWaitMs and were not sent; the text says how many, once
  // for all the lines found late together.
  std::function<void(const std::string& text)> dropped;

  // Writes the line now if a credit is free and nothing waits, else queues it. PONG and QUIT
  // are written at once, ahead of the queue.
  void send(std::string line);
  // Writes the line now, ahead of the queue, spending a credit if one is free: for lines that
  // keep the session alive or end it, and for registration, which nothing else precedes.
  void sendAtOnce(const std::string& line);
  // The session ended: queued lines are forgotten and the full burst is free again.
  void clear();

  std::size_t queued() const { return queue_.size(); }

 private:
  struct Queued {
    std::string line;
    std::int64_t since;
  };

  void tick();
  void spendCredit();
  void dropLate();

  std::function<void(const std::string& line)> write_;
  platform::Clock& clock_;
  std::unique_ptr<platform::Timer> refill_;
  int credits_ = kBurst;
  std::deque<Queued> queue_;
};

}  // namespace irc
