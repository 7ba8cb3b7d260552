// Paces the client's outgoing lines so that the server does not throw it off for flooding: a
// burst goes at once, then one line per interval. Lines of two kinds wait: answers and commands,
// which go first and in order, and channel announcements, which go after them. Announcements
// that wait are joined into fuller lines as they leave, and the ordinary ones are left out once
// they are too late to matter, so that a busy match reaches the channel on time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace irc {

// How fast lines may go: a burst of `burst` at once, then one per `intervalMs`.
struct FloodPace {
  int burst = 5;
  int intervalMs = 2000;

  bool operator==(const FloodPace&) const = default;
};

// How a channel announcement may be treated while it waits.
struct Announcement {
  bool joinable = true;  // may take the announcements that wait behind it into its line
  bool kept = false;     // never left out, however long it waits

  bool operator==(const Announcement&) const = default;
};

inline constexpr Announcement kOrdinaryAnnouncement{};
inline constexpr Announcement kScoreAnnouncement{.joinable = true, .kept = true};
inline constexpr Announcement kTableRow{.joinable = false, .kept = true};
inline constexpr Announcement kSoundCue{.joinable = false, .kept = false};

// Between two announcements joined into one line.
inline constexpr std::string_view kJoinSeparator =
    " \x02\x03"
    "1,14|\x03\x02 ";

// "12 announcements skipped": what the channel and the IRC window are told of announcements
// left out.
std::string skippedText(std::size_t count);

class FloodGuard {
 public:
  static constexpr FloodPace kDefaultPace{};
  static constexpr int kMinBurst = 1;
  static constexpr int kMinIntervalMs = 500;
  // Answers and commands that wait longer are dropped with a report; they go first, so only a
  // link far slower than the pace gets there.
  static constexpr std::int64_t kMaxWaitMs = 120000;
  // An ordinary announcement that waited longer is old news and is left out.
  static constexpr std::int64_t kMaxAnnouncementWaitMs = 30000;
  // Lines that may wait in each queue; past it the oldest give way.
  static constexpr std::size_t kMaxWaiting = 4096;

  FloodGuard(platform::Clock& clock, std::function<void(const std::string& line)> write);
  FloodGuard(const FloodGuard&) = delete;
  FloodGuard& operator=(const FloodGuard&) = delete;

  // Some answers or commands waited more than kMaxWaitMs (or overflowed the queue) and were not
  // sent; the text says how many, once for all the lines found late together.
  std::function<void(const std::string& text)> dropped;
  // Announcements were left out; the text is skippedText's. The channel is told too, by a line
  // that takes their place in the queue.
  std::function<void(const std::string& text)> skipped;
  // The longest line, without CR LF, that the server relays whole: joined announcements must fit
  // it. Without it, the protocol's 510.
  std::function<std::size_t()> lineRoom;

  // A pace below the least burst or interval takes the default for that part.
  void setPace(FloodPace pace);
  FloodPace pace() const { return pace_; }

  // Writes the line now if a credit is free and nothing waits, else queues it ahead of every
  // announcement. PONG and QUIT are written at once, ahead of both queues.
  void send(std::string line);
  // A channel announcement, whose first headLength bytes ("PRIVMSG #chan :") say where it goes.
  // Written now if a credit is free and nothing waits, else queued behind everything else.
  void announce(std::string line, std::size_t headLength, Announcement kind);
  // Writes the line now, ahead of the queues, spending a credit if one is free: for lines that
  // keep the session alive or end it, and for registration, which nothing else precedes.
  void sendAtOnce(const std::string& line);
  // The session ended: queued lines are forgotten and the full burst is free again.
  void clear();

  std::size_t queued() const { return lines_.size() + announcements_.size(); }

 private:
  struct Queued {
    std::string line;
    std::int64_t since;
  };
  struct QueuedAnnouncement {
    std::string line;
    std::size_t headLength;
    Announcement kind;
    std::int64_t since;
  };

  void tick();
  void spendCredit();
  bool idle() const { return credits_ > 0 && lines_.empty() && announcements_.empty(); }
  void writeNext();
  // The announcement at the front, with as many of those behind it as fit its line.
  std::string takeJoinedAnnouncement();
  void dropLateLines();
  void skipLateAnnouncements();
  void makeRoomForAnnouncement();

  std::function<void(const std::string& line)> write_;
  platform::Clock& clock_;
  std::unique_ptr<platform::Timer> refill_;
  FloodPace pace_ = kDefaultPace;
  int credits_ = kDefaultPace.burst;
  std::deque<Queued> lines_;
  std::deque<QueuedAnnouncement> announcements_;
  // Left out to make room, to be reported with the next late ones.
  std::size_t overflowedAnnouncements_ = 0;
  std::string skippedHead_;  // where the last of them was going
  std::size_t overflowedLines_ = 0;
};

}  // namespace irc
